#!/usr/bin/env bash
# Resident memory of the real program per voice it logs: under Xvfb on a
# private PulseAudio (null sink, voices played in real time, as a desktop
# plays them), waits of 1-2 s, awake mode; voices counted by the media
# controls' track id, which counts the voices started (the sound server's
# clients and streams per voice depend on whether a slot keeps its stream).
# After a settling minute the resident size is sampled every second and its
# floor's trend taken (bench/support).
# Once the view is full (a build with a small TALLOMIR_LOG_LINES), its two
# 64 KB blocks still fill for about 1,300 voices of 50 ms before they turn
# over: SETTLE=780 (seconds) lets them.
# Usage: [SETTLE=SECONDS] log-resident.sh TALLOMIR DEMO_DIR [SECONDS]
set -euo pipefail
program=$(realpath "$1") demo=$(realpath "$2") seconds=${3:-600}

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/support/main-window.sh"
source "$here/short-waits.sh"
source "$here/../support/resident-floor.sh"
session_open
session_xvfb
session_pulse
session_bus
start_program "$program" "$demo"
run_short_waits
sleep "${SETTLE:-60}"
sample_resident "$app_pid" "$seconds" voices
floor_trend ""
