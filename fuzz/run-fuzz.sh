#!/bin/sh
# Builds the WAV fuzz target with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs it for SECONDS (default 60) on one core. Exits non-zero
# when the fuzzer finds a crash, a leak, a timeout or a broken promise.
#   fuzz/run-fuzz.sh [SECONDS]
# TALLOMIR_FUZZ_BUILD overrides the build directory (default build-fuzz).
set -eu

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TALLOMIR_FUZZ_BUILD:-$root/build-fuzz}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTALLOMIR_FUZZ=ON -DTALLOMIR_TESTS=OFF -DTALLOMIR_BENCH=OFF -DTALLOMIR_SANITIZE= >/dev/null
ninja -C "$build" -j2 wav_fuzz

# New inputs go to a scratch corpus; the seeds in the tree stay as they are.
work=$build/fuzz-wav
mkdir -p "$work/corpus" "$work/artifacts"
cd "$work"
rm -f fuzz-0.log
status=0
"$build/fuzz/wav_fuzz" -jobs=1 -workers=1 -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$root/fuzz/corpus/wav" || status=$?

# With -jobs the fuzzer's own output (also on stderr) is in fuzz-0.log.
if [ -f fuzz-0.log ]; then
    grep -E '^Done [0-9]+ runs|^SUMMARY|stat::number_of_executed_units|stat::peak_rss_mb' fuzz-0.log || true
fi
if [ "$status" -ne 0 ]; then
    echo "wav_fuzz failed (status $status); inputs in $work/artifacts" >&2
fi
exit "$status"
