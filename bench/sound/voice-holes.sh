#!/bin/bash
# Voices with a hole in them against the suggested output latency, on a busy
# machine: three busy processes share the cores with a private PulseAudio null
# sink while voice_holes plays noise voices at each latency in turn (1024-frame
# blocks) and finds them in the sink's monitor; then how soon an abort silences
# the sink at each latency. The last line names the smallest latency at which
# no voice had a hole.
#   voice-holes.sh BUILD_DIR [ROUNDS] [SECONDS] [BUSY]
set -eu

build=$(cd "$1" && pwd)
rounds=${2:-10}
seconds=${3:-2}
busy=${4:-3}
here=$(cd "$(dirname "$0")" && pwd)
session="$here/../../tests/support/session.sh"
latencies=(low high 100 250 500 slot)
work=$(mktemp -d "${TMPDIR:-/tmp}/tallomir-holes.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

for _ in $(seq 1 "$busy"); do
    bash -c 'while :; do :; done' &
    pids+=($!)
done
echo "== $busy busy processes on $(nproc) cores; $rounds rounds of ${seconds} s voices at ${latencies[*]}"
"$session" run pulse record -- "$build/bench/sound/voice_holes" "$rounds" "$seconds" "${latencies[@]}" | tee "$work/table.txt"
for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; done
pids=()

awk 'NR > 1 {
        holes = holes sprintf("%s%s %d/%d", sep, $1, $6 + $7, $4); sep = ", "
        if (choice == "" && $1 != "slot" && $6 + $7 == 0 && $4 > 0) choice = $1 " (" $2 " s)"
     }
     END { printf "voices with a hole or a loss: %s; smallest latency without: %s\n",
                  holes, choice == "" ? "none" : choice }' "$work/table.txt"
