# Sourced by the scripts that drive the real program: finds its main window
# and addresses it in its layout units (560 x 332), so a click lands on the
# same control at any font size.
#   main_window        prints the main window's id, if there is one
#   find_window        waits for the window, moves it to the top left corner
#                      and measures it; sets $window
#   at X Y             the window's pixel at layout X Y
#   click X Y          clicks at layout X Y
#   set_field X TEXT   replaces what the field at layout x X (top row) holds
# Needs: wait_for and fail (tests/support/session.sh), DISPLAY, the program started.
title="Tallomir by Quendra: ver Jun 30 2022"
window=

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
