#!/usr/bin/env bash
# CPU and wake-ups of the real program while it waits with nothing playing,
# a minute each on the real clock, under Xvfb on an ALSA null device:
#   stopped  - just started, Run not pressed;
#   waiting  - running, every chain in a wait of 100 s (minimum 100,
#              maximum 30: the wait is exactly the minimum).
# Usage: idle-cpu.sh TALLOMIR DEMO_DIR [SECONDS]
set -euo pipefail
program=$(realpath "$1") demo=$(realpath "$2") seconds=${3:-60}

source "$(dirname "$0")/../../tests/support/main-window.sh"
open_desktop
start_program "$program" "$demo"
sleep 3

ticks_per_second=$(getconf CLK_TCK)
# utime + stime of the whole process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
# Every context switch of every thread: each is a wake-up or a preemption.
switches() { cat /proc/"$app_pid"/task/*/status | awk '/ctxt_switches/ { s += $2 } END { print s }'; }
threads() {
    for t in /proc/"$app_pid"/task/*; do
        printf '    %-16s %s switches\n' "$(cat "$t/comm")" \
            "$(awk '/ctxt_switches/ { s += $2 } END { print s }' "$t/status")"
    done
}

measure() {
    local name=$1 c0 s0 c1 s1
    c0=$(cpu_ticks) s0=$(switches)
    sleep "$seconds"
    c1=$(cpu_ticks) s1=$(switches)
    awk -v n="$name" -v c=$((c1 - c0)) -v s=$((s1 - s0)) -v hz="$ticks_per_second" -v sec="$seconds" \
        'BEGIN { printf "%s: %.2f CPU s per minute, %.1f context switches per minute\n", n, c / hz * 60 / sec, s * 60 / sec }'
}

stopped=$(measure stopped)
echo "$stopped"
echo "  threads after the stopped minute:"
threads

set_field 238 100  # MinRandomTimeSec
set_field 418 30   # MaxRandomTimeSec
click 44 14  # Run

# The first voice plays at once, the delayed ones at 12 and 24 s; the null
# device plays each at once, and then all three chains wait 100 s.
sleep 26
streams_before=$(ls "$session/captures" | wc -l)
[ "$streams_before" -ge 3 ] || fail "Run played $streams_before voices, expected 3"
waiting=$(measure waiting)
echo "$waiting"
streams_after=$(ls "$session/captures" | wc -l)
[ "$streams_after" -eq "$streams_before" ] || fail "a voice played during the waiting minute"
echo "  threads after the waiting minute:"
threads
echo "  voices played before the waiting minute: $streams_before"
echo "idle: $stopped; $waiting"
