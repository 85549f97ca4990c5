# Sourced by the Windows benchmarks: a private session (Xvfb, a private
# PulseAudio with its null sink) and a Wine prefix of its own whose server
# stays up between starts, so that every program started is timed alike; the
# demo voices copied as the working directory.
# Needs: $build (a cross build with -DTALLOMIR_BENCH=ON). Sets: $program, $bare.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../tests/support/session.sh"
source "$here/../../tests/support/main-window.sh"
program=$build/app/tallomir.exe
bare=$build/bench/bare_win32_window.exe
[ -f "$program" ] && [ -f "$bare" ] || fail "build $build first, with -DTALLOMIR_BENCH=ON"

session_open
trap 'wineserver -k 2>/dev/null || true; session_close' EXIT
session_xvfb
session_pulse
export WINEPREFIX=$session/wine WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
# Our own server, in the foreground and persistent: its PID is known, and its
# CPU counts with the program's (every wait and message passes it).
mkdir -p "$WINEPREFIX"
session_start wineserver wineserver -f -p
wineserver_pid=$last_pid
wineboot -i >"$session/wineboot.log" 2>&1 || fail "wineboot did not make the prefix"
cp -r "$here/../../demo" "$session/voices"
cd "$session/voices"

# The CPU ticks (utime + stime) of a process.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
