# Sourced by the scripts that drive the real program: finds its main window
# and addresses it in its layout units (560 x 332), so a click lands on the
# same control at any font size.
#   open_desktop       opens a session with Xvfb and the ALSA capture
#   start_program PROGRAM VOICES [ARGS...]
#                      starts PROGRAM (as session_start app) in a copy of the
#                      voice folder VOICES, $session/voices; sets $app_pid and
#                      finds its window
#   main_window        prints the main window's id, if there is one
#   find_window        waits for the window, moves it to the top left corner
#                      and measures it; sets $window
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

find_window() {
    wait_for 30 main_window || fail "no window titled '$title'"
    window=$(main_window)
    xdotool windowmove "$window" 0 0
    sleep 1  # let it lay itself out before it is measured
    eval "$(xdotool getwindowgeometry --shell "$window")"
    zoom_x=$(awk -v w="$WIDTH" 'BEGIN { print w / 560 }')
    zoom_y=$(awk -v h="$HEIGHT" 'BEGIN { print h / 332 }')
}

at() { awk -v x="$1" -v y="$2" -v zx="$zoom_x" -v zy="$zoom_y" 'BEGIN { printf "%d %d", x * zx, y * zy }'; }
# shellcheck disable=SC2046
click() { xdotool mousemove --window "$window" $(at "$1" "$2") click 1; }
set_field() { click "$1" 13; xdotool key --window "$window" ctrl+a; xdotool type --window "$window" "$2"; }
