# Sourced by the scripts that drive the real program: a private X server
# (Xvfb), an ALSA configuration whose one device captures every stream's
# bytes into $work/captures, and the program started in a copy of a voice
# folder, its window found and moved to the top left corner.
# Needs: $program and $demo set. Sets: $work, $window, $app_pid, $DISPLAY.

support=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# wait_for SECONDS COMMAND...: polls until the command succeeds.
wait_for() {
    local limit=$(( $1 * 10 ))
    shift
    for _ in $(seq "$limit"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

for n in $(seq 90 160); do
    [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
wait_for 20 xdotool getdisplaygeometry || fail "Xvfb did not start"

mkdir -p "$work/home" "$work/captures"
cat >"$work/asound.conf" <<CONF
pcm.capture {
    type file
    slave.pcm "nullsink"
    file "|cat >$work/captures/stream-\$\$.raw"
    format "raw"
}
pcm.nullsink { type null }
pcm.!default "capture"
CONF
export ALSA_CONFIG_PATH=$work/asound.conf HOME=$work/home XDG_RUNTIME_DIR=$work

cp -r "$demo"/. "$work/run"
cd "$work/run"
"$program" >"$work/app.log" 2>&1 &
app_pid=$!

source "$support/main-window.sh"
