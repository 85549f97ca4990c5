#!/usr/bin/env bash
# The awake soak of tests/app/SoakTest.cpp, long: by default a hundred
# thousand voices on the manual clock (the unit test runs five thousand).
# Prints what failed, if anything, the time it took and, last, the test's
# figures (chi-square of the draw, heap per voice, heap kept after the
# window closed).
# Usage: awake-soak.sh BUILD_DIR [VOICES]
set -euo pipefail
soak="$(cd "$1" && pwd)/tests/app/app_soak_test"
[ -x "$soak" ] || { echo "no $soak: build the tests first" >&2; exit 1; }
started=$SECONDS
status=0
report=$(QT_QPA_PLATFORM=offscreen TALLOMIR_SOAK_VOICES=${2:-100000} "$soak" 2>&1) || status=$?
grep -E "Failure|Expected|Which is|FAILED" <<<"$report" | head -20 || true
echo "exit status $status, $((SECONDS - started)) s"
grep "^soak:" <<<"$report" || echo "soak: no figures (the run did not finish)"
exit "$status"
