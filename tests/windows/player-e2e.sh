#!/usr/bin/env bash
# The Windows program's tray icon and one player per folder, under Wine on
# Xvfb with a private PulseAudio whose sink is recorded; the program as
# built, started in a folder of voices. --status and --stop with no player
# (status 3); three starts at the same moment leave one player and one
# window; --status with it; --toggle from a later start heard starting and
# stopping at the sink; the icon in Wine's notification area, a click on it
# hiding and showing the window, the menu's Run/Stop, Show/Hide and Quit;
# --hidden starting with the window hidden and the icon shown; --toggle
# again and again while a box for a broken voice stands: one box, each start
# answered at once, the toggles carried out once it is closed.
#   player-e2e.sh TALLOMIR.exe WINPEEK.exe [TOGGLES]
set -euo pipefail
program=$(realpath "$1") winpeek=$(realpath "$2") toggles=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
heard=$here/heard.py
source "$here/../support/main-window.sh"
source "$here/../support/later-start.sh"
need "sox" sox
need "python3" python3

session_open
end_wine() { wineserver -k 2>/dev/null || true; }
trap 'end_wine; session_close' EXIT
session_xvfb
session_pulse
session_record
source "$here/../support/wine-prefix.sh"
wine_prefix "$session/wine" || fail "wineboot did not make the prefix"

peek() { wine "$winpeek" "$@" 2>/dev/null; }
boxes_standing() { echo "--- boxes standing:"; peek boxes || echo "(none)"; }
report_also=boxes_standing
mkdir -p "$session/voices/while awake"
sox -n -r 44100 -c 2 -b 16 "$session/voices/while awake/long.wav" synth 6 sine 441 vol 0.5
cd "$session/voices"

later_program=(wine "$program")
windows() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | wc -l; }
label_is() { peek texts "$title" | grep -qx "$1"; }

later --status
[ "$status" -eq 3 ] && [ "$out" = "no player runs in this folder" ] ||
    fail "--status without a player: status $status, '$out'"
later --stop
[ "$status" -eq 3 ] || fail "--stop without a player exited with $status"
[ "$(windows)" -eq 0 ] || fail "--status or --stop started a player"
echo "player-e2e: --status and --stop without a player: status 3, no player started"

# Three starts at the same moment: one player, one window.
for start in a b c; do session_start "$start" wine "$program"; done
program_process=
players_left() { for s in a b c; do alive "$s" && echo "$s"; done | wc -l; }
wait_for 60 eval '[ "$(players_left)" -eq 1 ] && [ "$(windows)" -ge 1 ]' ||
    fail "three starts at once: $(players_left) processes left, $(windows) windows"
for start in a b c; do
    if alive "$start"; then player=$start; else session_wait "$start" || fail "start $start exited with $?"; fi
done
wait_for 10 eval '[ "$(windows)" -eq 1 ]' || fail "$(windows) windows for one folder"
echo "player-e2e: three starts at once: one player ($player), one window, two handed over with status 0"

later --status
[ "$status" -eq 0 ] && [ "$out" = $'stopped\ntemplate: while awake\nlast voice: none' ] ||
    fail "--status: status $status, '$out' $(cat "$session/later.err")"

# --toggle: the sound starts at the sink, and a second --toggle stops it.
toggle_heard
echo "player-e2e: --toggle started the sound at the sink and stopped it ($length s of 6 s heard); --status names the voice"

# The tray icon: in the notification area; its clicks and its menu's
# commands as the area and the menu report them. The menu of one template:
# 0 Run/Stop, 2 the template, 4 Show/Hide window, 6 Quit.
peek tray-icon || fail "no icon in the notification area"
peek shown "$title" || fail "the window is not shown"
peek tray-click
wait_for 10 eval '! peek shown "$title"' || fail "a click on the icon did not hide the window"
peek tray-click
wait_for 10 peek shown "$title" || fail "a second click on the icon did not show the window"
peek tray-command 0
wait_for 10 label_is stop || fail "the menu's Run did not run"
peek tray-command 0
wait_for 10 label_is run || fail "the menu's Stop did not stop"
peek tray-command 4
wait_for 10 eval '! peek shown "$title"' || fail "the menu's Hide window did not hide it"
peek tray-command 4
wait_for 10 peek shown "$title" || fail "the menu's Show window did not show it"
peek tray-command 6
status=0
session_wait "$player" || status=$?
[ "$status" -eq 0 ] || fail "the menu's Quit ended the program with status $status"
echo "player-e2e: the icon added; its clicks hide and show the window; the menu's Run, Stop, Hide, Show and Quit act"

session_start hidden wine "$program" --hidden
wait_for 30 peek tray-icon || fail "--hidden: no icon in the notification area"
wait_for 30 eval 'peek texts "$title" | grep -qx run' || fail "--hidden: no window made"
peek shown "$title" && fail "--hidden showed the window"
peek tray-click
wait_for 10 peek shown "$title" || fail "--hidden: a click on the icon did not show the window"
peek close "$title"
status=0
session_wait hidden || status=$?
[ "$status" -eq 0 ] || fail "the close box ended the program with status $status"
echo "player-e2e: --hidden started with the icon and no window; a click showed it; the close box ended the program"

# A box for a broken voice stands: later starts are answered at once, and
# their requests wait for it, folded into one; never a box inside the box.
mkdir -p "$session/boxed/while awake"
printf 'not a wave file' >"$session/boxed/while awake/bad.wav"
cd "$session/boxed"
session_start boxed wine "$program"
wait_for 30 eval 'peek texts "$title" | grep -qx run' || fail "the boxed player made no window"
# Each box prints its title's line, then its controls'.
boxes() { peek boxes 2>/dev/null | tr -d '\r' | grep -cx '== tallomir' || true; }
later --toggle
[ "$status" -eq 0 ] && [ "$out" = "the player shows a message; the request goes on when it is closed" ] ||
    fail "the --toggle that opened the box: status $status, '$out' $(cat "$session/later.err")"
wait_for 10 eval '[ "$(boxes)" -eq 1 ]' || fail "$(boxes) boxes after the first --toggle"
slowest=0
for ((i = 0; i < toggles; i++)); do
    t0=$(date +%s%N)
    later --toggle
    ms=$(( ($(date +%s%N) - t0) / 1000000 ))
    slowest=$(( ms > slowest ? ms : slowest ))
    [ "$status" -eq 0 ] && [ "$out" = "the player shows a message; the request runs when it is closed" ] ||
        fail "--toggle $i while the box stands: status $status, '$out' $(cat "$session/later.err")"
done
[ "$(boxes)" -eq 1 ] || fail "$(boxes) boxes after $toggles --toggle"
alive boxed || fail "the player ended under the toggles"
peek press-box
# An odd count folds into one toggle: the run the first one began stops.
wait_for 20 eval '[ "$(boxes)" -eq 0 ] && label_is run' || fail "after the box: $(boxes) boxes, $(peek texts "$title")"
peek close "$title"
status=0
session_wait boxed || status=$?
[ "$status" -eq 0 ] || fail "the boxed player ended with status $status"
echo "player-e2e: $toggles --toggle against a standing box: one box, each answered (slowest $slowest ms), folded into one Stop once it closed"
