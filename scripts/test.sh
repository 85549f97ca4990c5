#!/usr/bin/env bash
# Installs what is missing, builds Tallomir and runs every test headless:
# unit, audio and end-to-end tests; the unit tests again under
# AddressSanitizer + UndefinedBehaviorSanitizer and ThreadSanitizer; the
# Debian package installed and started; the Windows program cross-built, its
# unit tests and its installer under Wine; a short fuzz run of the WAV reader.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}
"$root/scripts/setup.sh" test

passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# ctest_stage NAME BUILD_DIR CMAKE_ARGS... -- CTEST_ARGS...
# CTest runs under the command in ctest_runner, if any.
ctest_runner=()
ctest_stage() {
    local name=$1 dir=$2
    shift 2
    local cmake_args=()
    while [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
    shift
    echo "=== $name"
    local started=$SECONDS
    cmake -S "$root" -B "$dir" -G Ninja "${cmake_args[@]}" >/dev/null
    cmake --build "$dir" -j "$jobs"
    echo "--- built in $((SECONDS - started)) s"
    local status=0
    (cd "$dir" && "${ctest_runner[@]}" ctest --output-on-failure "$@") 2>&1 | tee "$log" || status=$?
    local total bad
    total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\)/\2/p' "$log" | tail -1)
    bad=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\)/\1/p' "$log" | tail -1)
    total=${total:-0}
    bad=${bad:-0}
    [ "$status" -ne 0 ] && [ "$bad" -eq 0 ] && bad=1
    passed=$((passed + total - bad))
    failed=$((failed + bad))
    echo "--- $name: $((SECONDS - started)) s in all"
}

ctest_stage "unit tests" "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -- -L unit -j "$jobs"
# Real sound devices and servers: one test at a time.
ctest_stage "audio and end-to-end tests" "$root/build-test" -- -L "audio|e2e"
ctest_stage "address and undefined-behaviour sanitizers" "$root/build-asan" \
    -DCMAKE_BUILD_TYPE=Debug -DTALLOMIR_SANITIZE=address,undefined -- -L "unit|audio" -j "$jobs"
ctest_stage "thread sanitizer" "$root/build-tsan" \
    -DCMAKE_BUILD_TYPE=Debug -DTALLOMIR_SANITIZE=thread -- -L unit -R "toolkit|sound|app_unit|app_scheduler|app_kept|app_instance_test" -j "$jobs"
# Run/Stop hammered on real PortAudio through the real window and timer pump.
ctest_stage "thread sanitizer, real PortAudio" "$root/build-tsan" \
    -DCMAKE_BUILD_TYPE=Debug -DTALLOMIR_SANITIZE=thread -- -L audio -R "app_hammer"

# The Debian package from scripts/package.sh (its own Release build), unpacked
# and started from its desktop entry.
ctest_stage "install test" "$root/build-test" -- -L install

# Windows: the program cross-built with MinGW-w64 (Release, as it ships), its
# installer made from that build, the unit tests under Wine, then the
# installer installed and the program driven under Wine.
windows_build=$root/build-windows
windows_args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release
              -DTALLOMIR_PORTAUDIO_DIR="$windows_build/portaudio")
echo "=== windows installer"
started=$SECONDS
if TALLOMIR_WINDOWS_BUILD=$windows_build "$root/scripts/package-windows.sh" "$windows_build"; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
fi
echo "--- windows installer: $((SECONDS - started)) s in all"
# The unit tests stand up real windows and modal boxes: a private X server
# for them.
ctest_runner=("$root/tests/support/session.sh" run xvfb --)
# Once, in CI, one of these programs ended under Wine after 0.05 s with no
# output at all; it did not come back in 55 runs alone and beside another.
# A test that fails is run once more (both runs are in the log); one that
# fails twice fails the stage.
ctest_stage "windows unit tests under Wine" "$windows_build" "${windows_args[@]}" -- -L unit -j "$jobs" \
    --repeat until-pass:2
ctest_runner=()
ctest_stage "windows end-to-end under Wine" "$windows_build" "${windows_args[@]}" -- -L e2e

echo "=== fuzzing the WAV reader"
started=$SECONDS
if "$root/fuzz/run-fuzz.sh" 60; then
    passed=$((passed + 1))
else
    failed=$((failed + 1))
fi
echo "--- fuzzing: $((SECONDS - started)) s in all"

echo
echo "--- whole run: $SECONDS s"
echo "all: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
