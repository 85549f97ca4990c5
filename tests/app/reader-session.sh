# Sourced by the scripts that read the program's log as a screen reader does:
#   reader ARGS...          runs log-reader.py (Debian's python3, for pyatspi)
#   open_reader_session SERVER
#                           opens a session with Xvfb, a private bus, the sound
#                           server SERVER (pulse or pipewire) and the
#                           accessibility bus
# Sources tests/support/main-window.sh (and so session.sh).
reader_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$reader_here/../support/main-window.sh"
reader() { /usr/bin/python3 "$reader_here/log-reader.py" "$@"; }
need "at-spi2-core" /usr/libexec/at-spi-bus-launcher
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "pyatspi is missing (Debian package python3-pyatspi)"

open_reader_session() {
    session_open
    session_xvfb
    session_bus
    "session_$1"
    session_start atspi /usr/libexec/at-spi-bus-launcher --launch-immediately
    wait_for 10 eval 'dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress' ||
        fail "no accessibility bus"
}
