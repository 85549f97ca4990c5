#!/usr/bin/env bash
# The Run/Stop hammer of tests/app/HammerTest.cpp, long: real PortAudio on
# an ALSA null device, the real window and timer pump, by default 1,000
# cycles. Give it a ThreadSanitizer build (-DTALLOMIR_SANITIZE=thread) to
# look for races too. Reports crash, hang (a step bound of 20 s) or race by
# the exit status, and the file descriptors, threads and resident memory of
# the process before and after the cycles.
# Usage: hammer-soak.sh BUILD_DIR [CYCLES] [SEED]
set -euo pipefail
build=$(cd "$1" && pwd) cycles=${2:-1000} seed=${3:-20261215}
here=$(cd "$(dirname "$0")" && pwd)
test="$build/tests/app/app_hammer_test"
[ -x "$test" ] || { echo "no $test: build the tests first" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT

started=$SECONDS
status=0
QT_QPA_PLATFORM=offscreen TALLOMIR_HAMMER_CYCLES=$cycles TALLOMIR_HAMMER_SEED=$seed \
    TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1 suppressions=$here/../../tests/app/portaudio-cancel.tsan.supp}" "$test" >"$out" 2>&1 || status=$?
races=$(grep -c "WARNING: ThreadSanitizer" "$out" || true)
grep -E "Failure|Expected|Which is|FAILED|ThreadSanitizer|SUMMARY" "$out" | head -20 || true
echo "exit status $status, $races race reports, $((SECONDS - started)) s"
line=$(grep "^hammer:" "$out" || echo "hammer: no figures (the run did not finish)")
echo "$line"
[ "$status" -eq 0 ]
