#!/usr/bin/env bash
# Resident memory of the program under Wine per voice it logs: awake mode,
# waits of 1-2 s, voices played in real time on the private PulseAudio's null
# sink. The resident size is read after a settling minute and again after the
# run; the voices between are the sink's new streams (one per voice).
#   log-resident.sh WINDOWS_BUILD [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-300}
source "$(dirname "$0")/wine-session.sh"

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

resident_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status"; }
voices() { grep -c "'new' on sink-input" "$session/events.txt" || true; }
sleep 60
rss0=$(resident_kb) voices0=$(voices)
sleep "$seconds"
rss1=$(resident_kb) voices1=$(voices)
played=$((voices1 - voices0))
[ "$played" -gt 0 ] || fail "no voice played in $seconds s"
echo "resident: $rss0 kB after the first minute, $rss1 kB after $seconds s more; $played voices"
awk -v r0="$rss0" -v r1="$rss1" -v n="$played" \
    'BEGIN { printf "resident memory per voice under Wine: %.0f bytes\n", (r1 - r0) * 1024 / n }'
