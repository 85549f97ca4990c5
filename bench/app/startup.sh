#!/bin/bash
# Start-up to the window shown: the program (in a copy of the demo voices)
# against a bare Qt window that also initialises PortAudio, each started by
# map_wait under a private Xvfb until its top-level window is mapped, taken in
# turn. Both see the same ALSA configuration: one null device.
#   startup.sh BUILD_DIR [RUNS]
set -eu

build=$(cd "$1" && pwd)
runs=${2:-21}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tallomir-startup.XXXXXX")
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT

for n in $(seq 170 240); do
    [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 1 100); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done

mkdir -m 700 "$work/home" "$work/run-dir"
cat >"$work/asound.conf" <<ALSA
pcm.tallomir_null { type null }
pcm.!default pcm.tallomir_null
ALSA
export ALSA_CONFIG_PATH="$work/asound.conf" HOME="$work/home" XDG_RUNTIME_DIR="$work/run-dir"
cp -r "$here/../../demo" "$work/voices"
cd "$work/voices"

map_wait="$build/bench/app/map_wait"
# One of each first, not counted: the files come into the page cache.
"$map_wait" "$build/app/tallomir" >/dev/null
"$map_wait" "$build/bench/app/bare_window" >/dev/null
for _ in $(seq 1 "$runs"); do
    echo "program $("$map_wait" "$build/app/tallomir")"
    echo "bare $("$map_wait" "$build/bench/app/bare_window")"
done >"$work/times.txt"

awk '{ t[$1] = t[$1] " " $2 }
     function median(list,   v, n, i, j, x) {
         n = split(list, v, " ")
         for (i = 2; i <= n; i++) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; j--) v[j + 1] = v[j]; v[j + 1] = x }
         return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
     }
     END {
         p = median(t["program"]); b = median(t["bare"])
         printf "median seconds to the window shown over %d runs: program %.4f, bare Qt + PortAudio %.4f; ratio %.2f\n",
                NR / 2, p, b, p / b
     }' "$work/times.txt"
