# Sourced by the scripts that drive the real program: finds its main window
# and addresses it in its layout units (560 x 332), so a click lands on the
# same control at any font size.
#   open_desktop       opens a session with Xvfb and the ALSA capture
#   start_program PROGRAM VOICES [ARGS...]
#                      starts PROGRAM (as session_start app) in a copy of the
#                      voice folder VOICES, $session/voices; sets $app_pid and
#                      finds its window
#   main_window        prints the main window's id, if there is one
#   find_window        waits for the window, moves it to the top left corner,
#                      waits until it stands there (window_placed) and
#                      measures it; sets $window
#   screenshot FILE    takes a picture of the screen once the window has
#                      painted (more than a blank frame's few colours)
#   at X Y             the window's pixel at layout X Y
#   click X Y          clicks at layout X Y
#   set_field X TEXT   replaces what the field at layout x X (top row) holds
# Sources tests/support/session.sh; the other helpers need its session open
# with DISPLAY set.
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
title="Tallomir by Quendra: ver Jun 30 2022"
window=

open_desktop() {
    session_open
    session_xvfb
    session_capture
}

start_program() {
    local program=$1 voices=$2
    shift 2
    cp -r "$voices"/. "$session/voices"
    cd "$session/voices"
    session_start app "$program" "$@"
    app_pid=$last_pid
    find_window
}

main_window() {
    local id
    id=$(xdotool search --name "^$title\$" 2>/dev/null | head -1)
    [ -n "$id" ] && echo "$id"
}

# The window stands where it was moved, mapped. A script may name a function
# in placed_also that adds to what "placed" means; it sees X Y WIDTH HEIGHT.
placed_also=:
window_placed() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -qx "$window" || return 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$X" -eq 0 ] && [ "$Y" -eq 0 ] && "$placed_also"
}

# A program that has ended will show no window: no use waiting for one. A
# script whose "app" is not the program itself empties program_process.
program_process=app
window_or_end() { main_window || { [ -n "$program_process" ] && [ -f "$session/pid/$program_process" ] && ! alive "$program_process"; }; }

find_window() {
    wait_for 30 window_or_end && main_window >/dev/null || fail "no window titled '$title'"
    window=$(main_window)
    xdotool windowmove "$window" 0 0
    wait_for 30 window_placed || fail "the window did not come to the top left corner"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    zoom_x=$(awk -v w="$WIDTH" 'BEGIN { print w / 560 }')
    zoom_y=$(awk -v h="$HEIGHT" 'BEGIN { print h / 332 }')
}

painted() { import -window root "$1" && [ "$(identify -format '%k' "$1")" -gt 16 ]; }
screenshot() {
    wait_for 30 painted "$1" || fail "the screenshot is nearly blank ($(identify -format '%k' "$1") colours)"
}

at() { awk -v x="$1" -v y="$2" -v zx="$zoom_x" -v zy="$zoom_y" 'BEGIN { printf "%d %d", x * zx, y * zy }'; }
# shellcheck disable=SC2046
click() { xdotool mousemove --window "$window" $(at "$1" "$2") click 1; }
set_field() { click "$1" 13; xdotool key --window "$window" ctrl+a; xdotool type --window "$window" "$2"; }
