# Sourced by the scripts that drive the real program, once it is started:
# finds its window (sets $window), moves it to the top left corner, and gives
# helpers that address the window in its layout units (560 x 332), so a click
# lands on the same control at any font size.
# Needs: wait_for and fail defined, the program started.
title="Tallomir by Quendra: ver Jun 30 2022"
wait_for 30 xdotool search --name "^$title\$" || fail "no window titled '$title'"
window=$(xdotool search --name "^$title\$" | head -1)
xdotool windowmove "$window" 0 0
sleep 1  # let it lay itself out before it is measured
eval "$(xdotool getwindowgeometry --shell "$window")"
zoom_x=$(awk -v w="$WIDTH" 'BEGIN { print w / 560 }')
zoom_y=$(awk -v h="$HEIGHT" 'BEGIN { print h / 332 }')
at() { awk -v x="$1" -v y="$2" -v zx="$zoom_x" -v zy="$zoom_y" 'BEGIN { printf "%d %d", x * zx, y * zy }'; }
# shellcheck disable=SC2046
click() { xdotool mousemove --window "$window" $(at "$1" "$2") click 1; }
# set_field X TEXT: replaces what the field at layout x X (top row) holds.
set_field() { click "$1" 13; xdotool key --window "$window" ctrl+a; xdotool type --window "$window" "$2"; }
