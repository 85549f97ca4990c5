#!/usr/bin/env bash
# Voices with a hole in them under Wine: the same voices played by a bare
# PortAudio MME player with PortAudio's own buffer settings and with the
# program's (1024-frame buffers, 0.5 s suggested latency), taken in turn on
# the one null sink of a private PulseAudio, BUSY busy processes beside, as
# bench/sound/voice-holes.sh does on Linux. Each voice is found in the sink's
# recording; a hole is silence inside it with the rest after it (heard.py).
#   voice-holes.sh WINDOWS_BUILD [ROUNDS] [VOICES] [SECONDS] [BUSY]
# WINDOWS_BUILD: a cross build with -DTALLOMIR_BENCH=ON.
set -euo pipefail
build=$(cd "$1" && pwd)
rounds=${2:-5} voices=${3:-4} seconds=${4:-2} busy=${5:-3}
here=$(cd "$(dirname "$0")" && pwd)
heard=$here/../../tests/windows/heard.py
player=$build/bench/mme_voices.exe
source "$here/../../tests/support/session.sh"
source "$here/../../tests/support/wine-prefix.sh"
[ -f "$player" ] || fail "build $build first, with -DTALLOMIR_BENCH=ON"

busy_pids=()
finish() {
    local pid
    for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; done
    wineserver -k 2>/dev/null || true
    session_close
}
session_open
trap finish EXIT
session_pulse
session_record
wine_prefix "$session/wine" || fail "wineboot did not make the prefix"
for _ in $(seq 1 "$busy"); do
    bash -c 'while :; do :; done' &
    busy_pids+=($!)
done
recorded() { awk -v b="$(stat -c %s "$TALLOMIR_RECORDING")" 'BEGIN { printf "%.2f", b / 176400 }'; }

echo "== $busy busy processes on $(nproc) cores; $rounds rounds of $voices voices of $seconds s, each way in turn"
for _ in $(seq 1 "$rounds"); do
    for way in ours default; do
        from=$(recorded)
        wine "$player" "$way" "$voices" "$seconds" >>"$session/player.log" 2>&1 || fail "mme_voices: $(tail -1 "$session/player.log")"
        to=$(recorded)
        "$heard" segments "$TALLOMIR_RECORDING" "$from" | awk -v way="$way" -v to="$to" '$1 < to { print way, $0 }'
    done
done >"$session/voices.txt"
sort -u "$session/player.log"

# way start end sounding holes frequency peak
awk -v seconds="$seconds" '
    { n[$1]++; holes[$1] += $5; if ($5 > 0) holed[$1]++
      if ($4 < seconds - 0.02) short[$1]++ }
    END {
        for (way in n)
            printf "%s: %d voices heard, %d with a hole (%d holes), %d shorter than %s s without their holes\n",
                   way, n[way], holed[way], holes[way], short[way], seconds
    }' "$session/voices.txt" | sort
