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
winpeek=$build/tests/windows/winpeek.exe
[ -f "$program" ] && [ -f "$bare" ] && [ -f "$winpeek" ] || fail "build $build first, with -DTALLOMIR_BENCH=ON"

session_open
trap 'wineserver -k 2>/dev/null || true; session_close' EXIT
session_xvfb
session_pulse
source "$here/../../tests/support/wine-prefix.sh"
wine_prefix "$session/wine" || fail "wineboot did not make the prefix"
# Our own server, in the foreground and persistent: its PID is known, and its
# CPU counts with the program's (every wait and message passes it). The one
# that made the prefix is waited for first, as only one serves a prefix.
wineserver -w
session_start wineserver wineserver -f -p
wineserver_pid=$last_pid
cp -r "$here/../../demo" "$session/voices"
cd "$session/voices"

# The CPU ticks (utime + stime) of a process.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# close_program NAME: closes the program started as NAME as its close box does
# and waits for its end, before the session ends Wine (a program whose Wine
# server is killed under it dies of that, whatever its own state).
close_program() {
    local pid status=0
    pid=$(cat "$session/pid/$1")
    wine "$winpeek" close "$title" 2>/dev/null || fail "no window to close"
    wait_for 30 eval "! kill -0 $pid" || fail "the program did not end after its window closed"
    session_wait "$1" || status=$?
    [ "$status" -eq 0 ] || fail "the program exited with status $status"
}
