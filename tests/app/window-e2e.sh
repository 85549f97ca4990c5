#!/usr/bin/env bash
# The real program in a real X window (Xvfb) on a real ALSA device whose
# output is captured to files: the window opens with its title, Run plays
# voices, and closing the window ends the program cleanly.
# Usage: window-e2e.sh TALLOMIR XCLOSE DEMO_DIR [SCREENSHOT.png]
set -euo pipefail
program=$(realpath "$1") xclose=$(realpath "$2") demo=$(realpath "$3") shot=${4:-}
support=$(cd "$(dirname "$0")/../support" && pwd)
source "$support/session.sh"
source "$support/main-window.sh"

session_open
session_xvfb
session_capture
cp -r "$demo"/. "$session/voices"
cd "$session/voices"
session_start app "$program"
find_window
sleep 0.5  # let the window paint before the picture is taken

import -window root "$session/shot.png"
[ -n "$shot" ] && cp "$session/shot.png" "$shot"
colours=$(identify -format '%k' "$session/shot.png")
[ "$colours" -gt 16 ] || fail "the screenshot is nearly blank ($colours colours)"

click 44 14  # Run
captured() { [ -n "$(find "$session/captures" -name 'stream-*.raw' -size +1k)" ]; }
wait_for 60 captured || fail "Run played nothing"

"$xclose" "$window"
wait_for 20 bash -c "! kill -0 $(cat "$session/pid/app")" || fail "the program did not end when its window closed"
status=0
session_wait app || status=$?
[ "$status" -eq 0 ] || { cat "$session/app.log"; fail "the program exited with $status"; }
echo "window-e2e: window shown, voices played ($(ls "$session/captures" | wc -l) streams), closed cleanly"
