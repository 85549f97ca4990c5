#!/usr/bin/env bash
# The real program in a real X window (Xvfb) on a real ALSA device whose
# output is captured to files: the window opens with its title, Run plays
# voices, and closing the window ends the program cleanly. Started again with
# --voices-home from a folder without templates, it plays from its voices home.
# Usage: window-e2e.sh TALLOMIR XCLOSE DEMO_DIR [SCREENSHOT.png]
set -euo pipefail
program=$(realpath "$1") xclose=$(realpath "$2") demo=$(realpath "$3") shot=${4:-}
source "$(dirname "$0")/../support/main-window.sh"

open_desktop
start_program "$program" "$demo"
screenshot "$session/shot.png"
[ -n "$shot" ] && cp "$session/shot.png" "$shot"

click 44 14  # Run
captured() { [ -n "$(find "$session/captures" -name 'stream-*.raw' -size +1k)" ]; }
wait_for 60 captured || fail "Run played nothing"

close_and_wait() {
    "$xclose" "$window"
    wait_for 20 bash -c "! kill -0 $(cat "$session/pid/app")" || fail "the program did not end when its window closed"
    local status=0
    session_wait app || status=$?
    [ "$status" -eq 0 ] || { cat "$session/app.log"; fail "the program exited with $status"; }
}
close_and_wait
streams=$(ls "$session/captures" | wc -l)

# The home holds the voices; the working folder holds nothing to play.
export XDG_DATA_HOME=$session/data
mkdir -p "$XDG_DATA_HOME/tallomir" "$session/empty"
cp -r "$demo"/. "$XDG_DATA_HOME/tallomir"
rm -f "$session"/captures/*
cd "$session/empty"
session_start app "$program" --voices-home
find_window
click 44 14  # Run
wait_for 60 captured || { cat "$session/app.log"; fail "Run played nothing from the voices home"; }
close_and_wait
echo "window-e2e: window shown, voices played ($streams streams), closed cleanly;" \
    "with --voices-home played from the home"
