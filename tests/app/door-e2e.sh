#!/usr/bin/env bash
# One door into the player, the real program under Xvfb on a private session
# bus: a box for a broken voice stands, and many --toggle from later starts
# and MPRIS PlayPause calls come meanwhile. One box stays, the player lives
# and its memory stays flat, every later start exits 0 with an answer. Then
# --status and --stop answer with a status of their own, never a box: with
# the session bus unreachable, with the voices home unusable, and against a
# frozen player (SIGSTOP).
# Usage: door-e2e.sh TALLOMIR [REQUESTS]
set -euo pipefail
program=$(realpath "$1") requests=${2:-40}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../support/main-window.sh"
source "$here/../support/later-start.sh"

session_open
session_xvfb
session_null
session_bus
mkdir -p "$session/voices/while awake"
printf 'not a wave file' >"$session/voices/while awake/bad.wav"
cd "$session/voices"
later_program=("$program")
# A box is a visible window named as the program (Qt keeps a hidden one too).
boxes() { xdotool search --onlyvisible --name '^tallomir$' 2>/dev/null | wc -l; }
resident_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
mpris() { gdbus call --session --dest org.mpris.MediaPlayer2.tallomir --object-path /org/mpris/MediaPlayer2 "$@"; }

session_start app "$program"
app_pid=$last_pid
wait_for 30 main_window >/dev/null || fail "no window"
wait_for 30 mpris --method org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 || fail "no media controls"
# The first --toggle presses Run: the broken voice's box opens, and the start
# is answered as it opens.
later --toggle
[ "$status" -eq 0 ] && [ "$out" = "the player shows a message; the request goes on when it is closed" ] ||
    fail "the --toggle that opened the box: status $status, '$out'"
wait_for 10 eval '[ "$(boxes)" -eq 1 ]' || fail "$(boxes) boxes after the first --toggle"
before=$(resident_kb "$app_pid")

slowest=0 started=$(date +%s%N)
for ((i = 0; i < requests; i++)); do
    t0=$(date +%s%N)
    later --toggle
    t1=$(date +%s%N)
    [ "$status" -eq 0 ] && [ "$out" = "the player shows a message; the request runs when it is closed" ] ||
        fail "--toggle $i while the box stands: status $status, '$out' $(cat "$session/later.err")"
    slowest=$(( (t1 - t0) > slowest ? t1 - t0 : slowest ))
    mpris --method org.mpris.MediaPlayer2.Player.PlayPause >/dev/null || fail "PlayPause $i failed"
done
took=$(( ($(date +%s%N) - started) / 1000000 ))
kill -0 "$app_pid" || fail "the player died"
[ "$(boxes)" -eq 1 ] || fail "$(boxes) boxes after $requests --toggle and PlayPause"
after=$(resident_kb "$app_pid")
# Requests that piled up nested loops grew the stack by megabytes.
[ "$after" -lt $((before + 4096)) ] || fail "resident size grew from $before kB to $after kB"
later --status
[ "$status" -eq 0 ] && [[ $out == stopped$'\n'* ]] || fail "--status while the box stands: status $status, '$out'"
echo "door-e2e: $requests --toggle and $requests PlayPause against a standing box in $took ms, the slowest start" \
     "$((slowest / 1000000)) ms; one box, resident $before -> $after kB"

# Frozen: --status and --stop say the player does not answer, within 5 s.
kill -STOP "$app_pid"
for ask in --status --stop; do
    t0=$(date +%s%N)
    later "$ask"
    ms=$(( ($(date +%s%N) - t0) / 1000000 ))
    err=$(cat "$session/later.err")
    [ "$status" -eq 1 ] && [ "$err" = "tallomir: the player in this folder does not answer" ] ||
        fail "$ask against a frozen player: status $status, '$out' '$err'"
    echo "door-e2e: $ask against a frozen player: status 1 in $ms ms"
done
kill -CONT "$app_pid"

# The session bus unreachable: unset, wrong, gone. Its own status, not "no player".
for address in unset "unix:path=$session/no-such-bus" ; do
    for ask in --status --stop; do
        status=0
        if [ "$address" = unset ]; then
            env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$session/empty" timeout 30 "$program" "$ask" \
                >"$session/later.out" 2>"$session/later.err" || status=$?
        else
            DBUS_SESSION_BUS_ADDRESS=$address timeout 30 "$program" "$ask" \
                >"$session/later.out" 2>"$session/later.err" || status=$?
        fi
        err=$(cat "$session/later.err")
        [ "$status" -eq 4 ] &&
            [ "$err" = "tallomir: the session bus cannot be reached: no way to ask the player in this folder" ] ||
            fail "$ask with the bus $address: status $status, '$(cat "$session/later.out")' '$err'"
    done
done
echo "door-e2e: --status and --stop without a reachable session bus: status 4 and why"

# The voices home unusable: a file in its place. The reason, status 1, no box.
mkdir -p "$session/data"
printf 'x' >"$session/data/tallomir"
for ask in --status --stop; do
    status=0
    XDG_DATA_HOME="$session/data" timeout 30 "$program" --voices-home "$ask" \
        >"$session/later.out" 2>"$session/later.err" || status=$?
    err=$(cat "$session/later.err")
    [ "$status" -eq 1 ] && [[ $err == "tallomir: Tallomir keeps its voices in "*"but that is not a folder."* ]] ||
        fail "$ask --voices-home with a file in its place: status $status, '$err'"
done
[ "$(boxes)" -eq 1 ] || fail "$(boxes) boxes after --voices-home --status"
echo "door-e2e: --status and --stop with the voices home unusable: status 1 and why, no box"

# Nothing on the terminal but the answers.
later --status
[ ! -s "$session/later.err" ] || fail "--status wrote to stderr: $(cat "$session/later.err")"
