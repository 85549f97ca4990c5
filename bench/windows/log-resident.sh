#!/usr/bin/env bash
# Resident memory of the program under Wine per voice it logs: awake mode,
# waits of 1-2 s, voices played in real time on the private PulseAudio's null
# sink, counted as the sink's new streams (one per voice). After a settling
# minute the resident size is sampled every second and its floor's trend
# taken (bench/support); every minute a line shows where the pages are.
# SETTLE (seconds) lengthens the settling, as in bench/log/log-resident.sh:
# the heap and a full view's blocks settle over several minutes.
# Usage: [SETTLE=SECONDS] log-resident.sh WINDOWS_BUILD [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-600}
source "$(dirname "$0")/wine-session.sh"
source "$here/../support/resident-floor.sh"

pactl subscribe >"$session/events.txt" 2>/dev/null &
remember pactl_subscribe $!
session_start program wine "$program"
app_pid=$last_pid
find_window
sleep 3
# shellcheck disable=SC2046
press() { xdotool mousemove --window "$window" $(at "$1" "$2"); sleep 0.3; xdotool click 1; }
press 238 13; xdotool key End BackSpace BackSpace BackSpace; xdotool type 1  # MinRandomTimeSec
press 418 13; xdotool key End BackSpace BackSpace BackSpace; xdotool type 2  # MaxRandomTimeSec
press 44 14

voices() { grep -c "'new' on sink-input" "$session/events.txt" || true; }
sleep "${SETTLE:-60}"
sample_resident "$app_pid" "$seconds" voices
close_program program
floor_trend " under Wine"
