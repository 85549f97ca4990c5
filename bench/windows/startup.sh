#!/usr/bin/env bash
# Start-up to the window shown under Wine: the program (in a copy of the demo
# voices) against a bare Win32 window that also initialises PortAudio (MME),
# the same with a line of text, and the same with the program's manifest
# (Common Controls 6 and the rest); each started by map_wait until its
# top-level X window is mapped, taken in turn, the Wine server kept up.
# Given another build of the program (before a change), it is timed in the
# same turns.
# Nearly every step of a window's making is a round trip to the Wine server.
# On a virtual machine whose idle processors wake slowly, each trip waits for
# that wake-up (about 80 microseconds here, against 14 beside a busy loop),
# and the figure measures the host more than the program: started under
# `taskset -c 0`, every process shares one processor and the figure is the
# work done.
#   startup.sh WINDOWS_BUILD [RUNS] [OTHER_TALLOMIR.exe]
set -euo pipefail
build=$(cd "$1" && pwd)
runs=${2:-21}
other=${3:+$(realpath "$3")}
source "$(dirname "$0")/wine-session.sh"

cc -O2 -o "$session/map_wait" "$here/../app/MapWait.c" -lX11
map_wait() { "$session/map_wait" wine "$@" 2>>"$session/stderr.txt"; }
# One of each first, not counted: the files come into the page cache.
map_wait "$program" >/dev/null
map_wait "$bare" >/dev/null
bare_manifest=$build/bench/bare_win32_window_manifest.exe
map_wait "$bare_manifest" >/dev/null
[ -z "$other" ] || map_wait "$other" >/dev/null
for _ in $(seq 1 "$runs"); do
    echo "program $(map_wait "$program")"
    [ -z "$other" ] || echo "other $(map_wait "$other")"
    echo "bare $(map_wait "$bare")"
    echo "text $(map_wait "$bare" --text)"
    echo "manifest $(map_wait "$bare_manifest")"
done >"$session/times.txt"

awk '{ t[$1] = t[$1] " " $2 }
     function median(list,   v, n, i, j, x) {
         n = split(list, v, " ")
         for (i = 2; i <= n; i++) { x = v[i]; for (j = i - 1; j >= 1 && v[j] > x; j--) v[j + 1] = v[j]; v[j + 1] = x }
         return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
     }
     END {
         printf "median seconds to the window shown under Wine over %d runs: program %.4f, bare Win32 + PortAudio %.4f, the same with a line of text %.4f",
                '"$runs"', median(t["program"]), median(t["bare"]), median(t["text"])
         printf ", the bare window with the program'"'"'s manifest %.4f", median(t["manifest"])
         if ("other" in t) printf ", the other program %.4f", median(t["other"])
         printf "\n"
     }' "$session/times.txt"
