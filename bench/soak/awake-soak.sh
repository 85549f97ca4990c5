#!/usr/bin/env bash
# The awake soak of tests/app/SoakTest.cpp, long: by default a hundred
# thousand voices on the manual clock (the unit test runs five thousand).
# Prints the test's figures (chi-square of the draw, heap per voice, heap
# kept after the window closed) and the time it took.
# Usage: awake-soak.sh BUILD_DIR [VOICES]
set -euo pipefail
build=$(cd "$1" && pwd) voices=${2:-100000}
test="$build/tests/app/app_soak_test"
[ -x "$test" ] || { echo "no $test: build the tests first" >&2; exit 1; }
out=$(mktemp)
trap 'rm -f "$out"' EXIT

started=$SECONDS
status=0
QT_QPA_PLATFORM=offscreen TALLOMIR_SOAK_VOICES=$voices "$test" >"$out" 2>&1 || status=$?
grep -E "Failure|Expected|Which is|FAILED" "$out" | head -20 || true
echo "exit status $status, $((SECONDS - started)) s"
grep "^soak:" "$out" || echo "soak: no figures (the run did not finish)"
[ "$status" -eq 0 ]
