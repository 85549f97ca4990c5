#!/usr/bin/env bash
# Resident memory of the real program per voice it logs: under Xvfb on an
# ALSA null device (voices end at once), waits of 1-2 s, awake mode. The
# resident size is read after a settling minute and again after the run;
# the voices between are counted from the captured streams.
# Usage: log-resident.sh TALLOMIR DEMO_DIR [SECONDS]
set -euo pipefail
program=$(realpath "$1") demo=$(realpath "$2") seconds=${3:-300}

source "$(dirname "$0")/../../tests/support/main-window.sh"
open_desktop
start_program "$program" "$demo"
sleep 3

set_field 238 1  # MinRandomTimeSec
set_field 418 2  # MaxRandomTimeSec
click 44 14  # Run

resident_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status"; }
voices() { find "$session/captures" -name 'stream-*.raw' | wc -l; }

sleep 60
rss0=$(resident_kb) voices0=$(voices)
sleep "$seconds"
rss1=$(resident_kb) voices1=$(voices)
played=$((voices1 - voices0))
[ "$played" -gt 0 ] || fail "no voice played in $seconds s"
echo "resident: $rss0 kB after the first minute, $rss1 kB after $seconds s more; $played voices"
awk -v r0="$rss0" -v r1="$rss1" -v n="$played" \
    'BEGIN { printf "resident memory per voice: %.0f bytes\n", (r1 - r0) * 1024 / n }'
