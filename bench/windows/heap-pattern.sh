#!/usr/bin/env bash
# Under Wine: the program's heap traffic per voice without sound (the log's
# lines kept beside a 35-62 KB sample buffer per voice), its working set's
# growth per voice with the buffers from the C heap, from pages of their own,
# and kept by each slot (bench/windows/HeapPattern.cpp). Each in a process of
# its own, for two seeds.
#   heap-pattern.sh WINDOWS_BUILD [VOICES]
set -euo pipefail
build=$(cd "$1" && pwd)
voices=${2:-2000}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/support/session.sh"
source "$here/../../tests/support/wine-prefix.sh"
exe=$build/bench/heap_pattern.exe
[ -f "$exe" ] || fail "build $build first, with -DTALLOMIR_BENCH=ON"
session_open
trap 'wineserver -k 2>/dev/null || true; session_close' EXIT
wine_prefix "$session/wine" || fail "wineboot did not make the prefix"
for way in heap pages kept; do
    for seed in 1 2; do
        wine "$exe" "$way" "$voices" "$seed"
    done
done
