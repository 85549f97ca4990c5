#!/usr/bin/env bash
# The real program in a real X window (Xvfb) on a real ALSA device whose
# output is captured to files: the window opens with its title, Run plays
# voices, and closing the window ends the program cleanly.
# Usage: window-e2e.sh TALLOMIR XCLOSE DEMO_DIR [SCREENSHOT.png]
set -euo pipefail
program=$(realpath "$1") xclose=$(realpath "$2") demo=$(realpath "$3") shot=${4:-}

source "$(dirname "$0")/../support/desktop-session.sh"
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
