#!/usr/bin/env bash
# The real program in a real X window (Xvfb) on a real ALSA device whose
# output is captured to files: the window opens with its title, Run plays
# voices, and closing the window ends the program cleanly.
# Usage: window-e2e.sh TALLOMIR XCLOSE DEMO_DIR [SCREENSHOT.png]
set -euo pipefail
program=$1 xclose=$2 demo=$3 shot=${4:-}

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

# A private X server on the first free display.
for n in $(seq 90 120); do
    [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
wait_for 20 xdotool getdisplaygeometry || fail "Xvfb did not start"

# One ALSA device, "capture", that writes every stream's bytes to a file.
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

title="Tallomir by Quendra: ver Jun 30 2022"
wait_for 30 xdotool search --name "^$title\$" || fail "no window titled '$title'"
window=$(xdotool search --name "^$title\$" | head -1)
xdotool windowmove "$window" 0 0
sleep 0.5  # let the window paint before the picture is taken

import -window root "$work/shot.png"
[ -n "$shot" ] && cp "$work/shot.png" "$shot"
colours=$(identify -format '%k' "$work/shot.png")
[ "$colours" -gt 16 ] || fail "the screenshot is nearly blank ($colours colours)"

# Press Run: its button is the first control at the top left.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --window "$window" 20 15 click 1
captured() { [ -n "$(find "$work/captures" -name 'stream-*.raw' -size +1k)" ]; }
wait_for 60 captured || fail "Run played nothing"

"$xclose" "$window"
wait_for 20 bash -c "! kill -0 $app_pid" || fail "the program did not end when its window closed"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || { cat "$work/app.log"; fail "the program exited with $status"; }
echo "window-e2e: window shown, voices played ($(ls "$work/captures" | wc -l) streams), closed cleanly"
