#!/usr/bin/env bash
# Resident memory of the real program per voice it logs: under Xvfb on a
# private PulseAudio (null sink, voices played in real time, as a desktop
# plays them), waits of 1-2 s, awake mode; voices counted as the server's
# new clients (the pulse plugin connects once for each stream a voice opens,
# and makes two streams for it). After a settling minute the resident size is
# sampled every second and its floor's trend taken (bench/support).
# Usage: log-resident.sh TALLOMIR DEMO_DIR [SECONDS]
set -euo pipefail
program=$(realpath "$1") demo=$(realpath "$2") seconds=${3:-600}

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/support/main-window.sh"
source "$here/../support/resident-floor.sh"
session_open
session_xvfb
session_pulse
pactl subscribe >"$session/events.txt" 2>/dev/null &
remember pactl_subscribe $!
start_program "$program" "$demo"
sleep 3

set_field 238 1  # MinRandomTimeSec
set_field 418 2  # MaxRandomTimeSec
click 44 14  # Run

voices() { grep -c "'new' on client" "$session/events.txt" || true; }
sleep 60
sample_resident "$app_pid" "$seconds" voices
floor_trend ""
