#!/usr/bin/env bash
# CPU of the program under Wine while it waits with nothing playing, a minute
# each on the real clock: stopped (just started), and running with every
# chain in a wait of 100 s (minimum 100, maximum 30: the wait is exactly the
# minimum). The program's own CPU and its Wine server's (which carries every
# wait and message of the program) are given apart.
#   idle-cpu.sh WINDOWS_BUILD [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-60}
source "$(dirname "$0")/wine-session.sh"

session_start program wine "$program"
app_pid=$last_pid
find_window
sleep 3
hz=$(getconf CLK_TCK)
measure() {
    local p0 s0 p1 s1
    p0=$(cpu_ticks "$app_pid") s0=$(cpu_ticks "$wineserver_pid")
    sleep "$seconds"
    p1=$(cpu_ticks "$app_pid") s1=$(cpu_ticks "$wineserver_pid")
    awk -v n="$1" -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v hz="$hz" -v sec="$seconds" \
        'BEGIN { printf "%s: program %.2f CPU s per minute, its Wine server %.2f\n", n, p / hz * 60 / sec, s / hz * 60 / sec }'
}
measure stopped

# shellcheck disable=SC2046
press() { xdotool mousemove --window "$window" $(at "$1" "$2"); sleep 0.3; xdotool click 1; }
press 238 13; xdotool key End BackSpace BackSpace BackSpace; xdotool type 100  # MinRandomTimeSec
press 418 13; xdotool key End BackSpace BackSpace BackSpace; xdotool type 30   # MaxRandomTimeSec
press 44 14
# Away from the window: a pointer resting on a button costs about 3 CPU s a
# minute under Wine, which asks the button where it is a hundred times a second.
xdotool mousemove 1270 790
# The voices start at 0, 12 and 24 s and last under two seconds; then all
# three chains wait 100 s.
sleep 28
measure waiting
close_program program
