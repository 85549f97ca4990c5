#!/usr/bin/env bash
# The real program left to itself on a desktop's sound server (a private
# PulseAudio or PipeWire), under Xvfb, with a private session bus and the
# accessibility bus. Checks, as the desktop and a screen reader see it:
# the options that end before any window; --run; the mixer's name for every
# stream; the media controls (MPRIS, through playerctl) and their signals;
# the log read and heard over AT-SPI; and, on the real clock, paused from the
# media controls across the night's switch time (a few seconds ahead: the
# time zone is shifted so that a minute begins then), then played: the
# night's template.
# Usage: unattended-e2e.sh pulse|pipewire TALLOMIR XCLOSE DEMO_DIR
set -euo pipefail
server=$1 program=$(realpath "$2") xclose=$(realpath "$3") demo=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/reader-session.sh"
need "playerctl" playerctl
need "libglib2.0-bin" gdbus

# Help, the version and a wrong command line: before any window or sound,
# so no display is needed.
out=$(env -u DISPLAY "$program" --help) || fail "--help exited with $?"
[[ $out == "Usage: tallomir [OPTION]..."* ]] || fail "--help printed: $out"
[[ $(env -u DISPLAY "$program" --version) == "tallomir "* ]] || fail "--version"
status=0
env -u DISPLAY "$program" --awake-at 7:00 >/dev/null 2>/tmp/err.$$ || status=$?
err=$(cat /tmp/err.$$); rm -f /tmp/err.$$
[ "$status" -eq 2 ] || fail "a missing --asleep-at exited with $status, not 2"
[[ $err == *"'--awake-at' and '--asleep-at' go together"*"Usage: tallomir"* ]] || fail "stderr: $err"

open_reader_session "$server"

cp -r "$demo"/. "$session/voices"
cd "$session/voices"

# start_player MINUTES: the player started with --run and the night's start
# set on the real clock, 35 s and MINUTES more ahead (the time zone is
# shifted so that a minute begins then). What the desktop and the screen
# reader see is recorded from the start.
start_player() {
    local name seconds
    for name in listen app tracks follow; do end "$name"; done
    rm -f "$session"/{listen,app,tracks,follow}.log
    seconds=$(date -u +%S)
    export TZ="TLM-0:00:$(printf %02d $(( (25 - 10#$seconds + 60) % 60 )))"
    asleep_at=$(date -d "+$((45 + 60 * $1)) sec" +%H:%M)
    awake_at=$(date -d "+$((45 + 60 * $1)) sec 12 hours ago" +%H:%M)
    session_start follow playerctl -p tallomir --follow status
    session_start tracks playerctl -p tallomir --follow metadata xesam:url
    session_start app env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        "$program" --run --awake-at "$awake_at" --asleep-at "$asleep_at"
    find_window
    session_start listen /usr/bin/python3 "$here/log-reader.py" listen 400
}

# Only what must come before the pause: the screen reader listening, a day's
# voice playing, the mixer's name for its stream. False when the night came
# first; a real fault fails here.
day_seen_before_night() {
    wait_for 20 grep -qx listening "$session/listen.log" ||
        fail "the screen reader found no log: $(cat "$session/listen.log")"
    reader text | grep -q "^Schedule" && return 1
    # The mixer: application "Tallomir" with its icon and id, and no media role.
    wait_for 20 eval '[ -n "$(pactl list short sink-inputs)" ]' || fail "--run played nothing"
    inputs=$(pactl list sink-inputs)
    for property in 'application.name = "Tallomir"' 'application.icon_name = "tallomir"' \
                    'application.id = "tallomir"'; do
        grep -qF "$property" <<<"$inputs" || fail "the stream lacks $property: $inputs"
    done
    grep -q 'media.role' <<<"$inputs" && fail "the stream has a media role: $inputs"
    # Media controls: the run shows the voice that starts, a day's.
    wait_for 10 grep -q "/while%20awake/" "$session/tracks.log" ||
        fail "MPRIS metadata: $(cat "$session/tracks.log")"
    ! reader text | grep -q "^Schedule"
}

# A machine too slow to get there before the night's start judges nothing of
# the program: the player starts again with the night a minute further off.
more=0
until start_player "$more" && day_seen_before_night; do
    [ "$more" -lt 2 ] || fail "the night's start came before the pause at every try: start-up took too long"
    echo "the night's start came before the pause; again with the night $((more += 1)) minute(s) further off" >&2
done

# Paused from the media controls before the switch time: the switch is kept,
# and Play starts the night's template.
playerctl -p tallomir pause
wait_for 5 eval '[ "$(playerctl -p tallomir status)" = Stopped ]' || fail "pause did not stop"
kept() { reader text | grep -qx "Schedule keeps template for the next run: while asleep"; }
wait_for $((60 * (more + 1) + 10)) kept || fail "no switch kept at $asleep_at; log: $(reader text)"
reader text | grep -q "^Schedule switched" && fail "a paused program switched: $(reader text)"
playerctl -p tallomir play
wait_for 5 eval '[ "$(playerctl -p tallomir status)" = Playing ]' || fail "play did not run"
switched() { reader text | grep -qx "Schedule switched to template: while asleep"; }
wait_for 10 switched || fail "play did not carry out the kept switch; log: $(reader text)"
wait_for 10 eval 'reader text | grep -A1 -x "Schedule switched to template: while asleep" | grep -q "^Index found"' ||
    fail "the switch did not come before the first voice: $(reader text)"
asleep_after_awake() { awk '/\/while%20awake\//{a=1} a && /\/while%20asleep\//{f=1} END{exit !f}' "$session/tracks.log"; }
wait_for 20 asleep_after_awake ||
    fail "no asleep voice after the switch: $(cat "$session/tracks.log")"
# The screen reader heard the switch's line as it was written.
wait_for 5 grep -qF "'Schedule switched to template: while asleep\n'" "$session/listen.log" ||
    fail "the switch's line was not announced: $(cat "$session/listen.log")"
# The status went Playing at --run (Stopped before it, if playerctl saw the
# player appear before the run began), Stopped at the pause, Playing at Play.
statuses() { [[ $(tr "\n" " " <"$session/follow.log") =~ ^(Stopped )?"Playing Stopped Playing "$ ]]; }
wait_for 5 statuses ||
    fail "status signals: $(tr '\n' ' ' <"$session/follow.log")"

# A client that comes later (playerctl, a new process each time) reads the
# Metadata of the voice that started last, as the log names it; a later voice
# than the first, so that Metadata left at the first would not do.
latest_voice_is_metadata() {
    local names name path
    names=$(reader text | sed -n 's/^Started voice [0-2] file: //p')
    name=$(tail -n 1 <<<"$names")
    [ -n "$name" ] && [ "$name" != "$(head -n 1 <<<"$names")" ] || return 1
    path=$(find "$PWD" -mindepth 2 -maxdepth 2 -name "$name" | head -n 1)
    [ "$(playerctl -p tallomir metadata xesam:url)" = \
      "$(/usr/bin/python3 -c 'import pathlib, sys; print(pathlib.Path(sys.argv[1]).as_uri())' "$path")" ]
}
wait_for 60 latest_voice_is_metadata ||
    fail "Metadata $(playerctl -p tallomir metadata xesam:url) for the log's voices: $(reader text | grep '^Started')"
# Clients that introspect see both interfaces and their members.
introspection=$(gdbus introspect --session --dest org.mpris.MediaPlayer2.tallomir --object-path /org/mpris/MediaPlayer2) ||
    fail "gdbus introspect failed"
for member in "interface org.mpris.MediaPlayer2 {" "Raise();" "readonly s Identity" \
              "interface org.mpris.MediaPlayer2.Player {" "PlayPause();" "readonly a{sv} Metadata" "readwrite d Rate"; do
    grep -qF "$member" <<<"$introspection" || fail "introspection lacks $member: $introspection"
done

# The newest line as read at the last character is the log's last message
# (read twice: a voice may log between the two reads).
last_line_is_newest() {
    local last
    last=$(reader last-line)
    [ -n "$last" ] && [ "$last" = "$(reader text | tail -n 1)" ] && reader text | grep -q "^Started voice 0 file: "
}
wait_for 10 last_line_is_newest || fail "last line read: $(reader last-line); log: $(reader text)"

"$xclose" "$window"
status=0
session_wait app || status=$?
[ "$status" -eq 0 ] || { cat "$session/app.log"; fail "the program exited with $status"; }
grep -q "Expression '" "$session/app.log" && fail "PortAudio's prints reached stderr: $(cat "$session/app.log")"
echo "unattended-e2e ($server): options, mixer name, MPRIS, the log over AT-SPI; paused across $asleep_at, played: the night's template"
