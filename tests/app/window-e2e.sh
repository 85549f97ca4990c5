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

# A voice that cannot be opened puts up its box; the window's close box ends
# the program all the same, with status 0, and leaves no process behind.
mkdir -p "$session/broken/while awake"
printf 'not a wave file\n' >"$session/broken/while awake/broken.wav"
cd "$session/broken"
session_start app "$program"
find_window
click 44 14  # Run
box_up() { xdotool search --onlyvisible --name '^tallomir$' >/dev/null 2>&1; }
wait_for 30 box_up || { cat "$session/app.log"; fail "no box for the broken voice"; }
close_and_wait
box_up && fail "a box outlived the program"
echo "window-e2e: window shown, voices played ($streams streams), closed cleanly;" \
    "with --voices-home played from the home; closed with a box standing, ended with status 0"
