#!/usr/bin/env bash
# One player per folder, the real program under Xvfb with a private session
# bus and a private PulseAudio whose sink is recorded: --status with no
# player (exit 3); three starts at the same moment leave one player and one
# window; --status with it; --toggle from a later start starts the sound at
# the sink and stops it; a later start's --template is not kept; another
# folder has a player of its own.
# Usage: instance-e2e.sh TALLOMIR XCLOSE
set -euo pipefail
program=$(realpath "$1") xclose=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
heard=$here/../windows/heard.py
source "$here/../support/main-window.sh"
source "$here/../support/later-start.sh"
need "sox" sox
need "python3" python3

session_open
session_xvfb
session_bus
session_pulse
session_record
mkdir -p "$session/voices/while awake" "$session/other/while awake"
# One six-second voice: a toggle one second in must cut it short.
sox -n -r 44100 -c 2 -b 16 "$session/voices/while awake/long.wav" synth 6 sine 441 vol 0.5
cp "$session/voices/while awake/long.wav" "$session/other/while awake/"
mkdir -p "$session/voices/while asleep"
cp "$session/voices/while awake/long.wav" "$session/voices/while asleep/"
cd "$session/voices"

later_program=("$program")
players() { dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames |
            grep -c '"org.tallomir.Player.Folder' || true; }
windows() { xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | wc -l; }

later --status
[ "$status" -eq 3 ] && [ "$out" = "no player runs in this folder" ] ||
    fail "--status without a player: status $status, '$out'"
later --stop
[ "$status" -eq 3 ] || fail "--stop without a player exited with $status"
[ "$(players)" -eq 0 ] && [ "$(windows)" -eq 0 ] || fail "--status or --stop started a player"
echo "instance-e2e: --status and --stop without a player: status 3, no player started"

# Three starts at the same moment: one player, one window; the others hand
# over (show the window) and end with status 0.
for start in a b c; do session_start "$start" "$program"; done
for start in a b c; do
    wait_for 30 eval '! alive $start || [ "$(windows)" -ge 1 ]'
done
wait_for 30 eval '[ $(for s in a b c; do alive $s && echo $s; done | wc -l) -eq 1 ]' ||
    fail "three starts at once left $(for s in a b c; do alive $s && echo $s; done | wc -l) players running"
for start in a b c; do
    if alive "$start"; then player=$start; else session_wait "$start" || fail "start $start exited with $?"; fi
done
wait_for 10 eval '[ "$(windows)" -eq 1 ]' || fail "$(windows) windows for one folder"
[ "$(players)" -eq 1 ] || fail "$(players) players on the bus"
echo "instance-e2e: three starts at once: one player ($player), one window, two handed over with status 0"

# Asked from a terminal without a display, as over ssh.
status=0
out=$(env -u DISPLAY timeout 60 "$program" --status 2>&1) || status=$?
[ "$status" -eq 0 ] && [ "$out" = $'stopped\ntemplate: while awake\nlast voice: none' ] ||
    fail "--status: status $status, '$out'"

# --toggle: the sound starts at the sink, and a second --toggle stops it.
toggle_heard
echo "instance-e2e: --toggle started the sound at the sink and stopped it ($length s of 6 s heard); --status names the voice"

# A later start's --template is carried out, and not kept for the next start.
later --template "while asleep"
[ "$status" -eq 0 ] && [ "$out" = "template: while asleep" ] || fail "--template: status $status, '$out'"
later --status
[[ $out == *$'\ntemplate: while asleep\n'* ]] || fail "--status after --template: '$out'"
settings=${XDG_CONFIG_HOME:-$HOME/.config}/tallomir/settings.conf
! grep -qx "template=while asleep" "$settings" 2>/dev/null || fail "a later start's --template was kept: $(cat "$settings")"
echo "instance-e2e: a later start's --template chose the template and was not kept"

# Another folder: a player of its own.
cd "$session/other"
session_start other "$program"
wait_for 30 eval '[ "$(windows)" -eq 2 ]' || fail "another folder's start made no window of its own"
[ "$(players)" -eq 2 ] || fail "$(players) players on the bus for two folders"
later --status
[ "$status" -eq 0 ] && [[ $out == stopped$'\n'* ]] || fail "--status in the other folder: status $status, '$out'"

for id in $(xdotool search --onlyvisible --name "^$title\$"); do "$xclose" "$id"; done
for start in "$player" other; do
    status=0
    session_wait "$start" || status=$?
    [ "$status" -eq 0 ] || fail "player $start exited with $status"
done
echo "instance-e2e: another folder has its own player; both closed with status 0"
