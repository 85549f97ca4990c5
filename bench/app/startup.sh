#!/bin/bash
# Start-up to the window shown: the program (in a copy of the demo voices)
# against a bare Qt window that also initialises PortAudio, each started by
# map_wait under a private Xvfb until its top-level window is mapped, taken in
# turn, with a third that also shows a line of text. All see the same ALSA
# configuration: one null device. Also the processor time each used up to
# the map, which a busy machine does not stretch as it stretches the wall time.
# A session bus runs, as on a desktop: the program takes its folder's name
# there (one player per folder) before it builds its window.
# SOUND=pulse: a private PulseAudio with three sinks instead of the null
# device, so that the program's list holds the server's sinks.
#   startup.sh BUILD_DIR [RUNS] [PROGRAM]   (PROGRAM: another build's tallomir)
set -eu

build=$(cd "$1" && pwd)
runs=${2:-21}
program=$(realpath "${3:-$build/app/tallomir}")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/support/session.sh"

session_open
work=$session
session_xvfb
if [ "${SOUND:-null}" = pulse ]; then
    session_pulse
    for sink in kitchen usb hdmi; do
        pactl load-module module-null-sink sink_name=$sink sink_properties=device.description=$sink-room norewinds=1 >/dev/null
    done
else
    session_null
fi
session_bus
cp -r "$here/../../demo" "$work/voices"
cd "$work/voices"

map_wait="$build/bench/app/map_wait"
# One of each first, not counted: the files come into the page cache.
"$map_wait" "$program" >/dev/null 2>>"$work/stderr.txt"
"$map_wait" "$build/bench/app/bare_window" >/dev/null 2>>"$work/stderr.txt"
for _ in $(seq 1 "$runs"); do
    echo "program $("$map_wait" "$program" 2>>"$work/stderr.txt")"
    echo "bare $("$map_wait" "$build/bench/app/bare_window" 2>>"$work/stderr.txt")"
    echo "text $("$map_wait" "$build/bench/app/bare_window" --text 2>>"$work/stderr.txt")"
done >"$work/times.txt"

awk '{ t[$1] = t[$1] " " $2; c[$1] = c[$1] " " $3 }
     function median(list,   v, n, i, j, x) {
         n = split(list, v, " ")
         for (i = 2; i <= n; i++) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; j--) v[j + 1] = v[j]; v[j + 1] = x }
         return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
     }
     END {
         p = median(t["program"]); b = median(t["bare"]); x = median(t["text"])
         printf "median seconds to the window shown over %d runs: program %.4f, bare Qt + PortAudio %.4f, the same with a line of text %.4f\n",
                NR / 3, p, b, x
         printf "median processor seconds to the window shown: program %.4f, bare %.4f, bare with text %.4f\n",
                median(c["program"]), median(c["bare"]), median(c["text"])
         printf "processor time ratio program/bare with text %.2f\n", median(c["program"]) / median(c["text"])
         printf "ratio program/bare %.2f, program/bare with text %.2f\n", p / b, p / x
     }' "$work/times.txt"
