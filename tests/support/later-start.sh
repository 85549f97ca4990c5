# Sourced by the end-to-end tests of one player per folder (Linux and Wine):
# a later start's commands, and the sink's recording as the clock.
#   later ARGS...      a later start with ARGS through $later_program (a command
#                      array, e.g. (wine tallomir.exe)); sets $out (its output,
#                      CR LF made LF) and $status
#   recorded           seconds of sound the sink has passed so far
#   recorded_past T    true once more than T seconds are recorded
#   segments_since T   the sounds heard since T seconds (tests/windows/heard.py)
#   toggle_heard       --toggle from a later start starts a six-second voice
#                      at the sink, a second one a second later stops it;
#                      sets $length, the seconds heard
# Needs session.sh's session with session_record, and $heard.
later_program=()

later() {
    status=0
    timeout 90 "${later_program[@]}" "$@" >"$session/later.out" 2>"$session/later.err" || status=$?
    out=$(tr -d '\r' <"$session/later.out")
}

recorded() { awk -v b="$(stat -c %s "$TALLOMIR_RECORDING")" 'BEGIN { printf "%.2f", b / 176400 }'; }
recorded_past() { awk -v now="$(recorded)" -v t="$1" 'BEGIN { exit !(now > t) }'; }
segments_since() { "$heard" segments "$TALLOMIR_RECORDING" "$1"; }

toggle_heard() {
    local from heard_at stopped_at voice
    from=$(recorded)
    later --toggle
    [ "$status" -eq 0 ] && [ "$out" = "started: while awake" ] || fail "--toggle from stopped: status $status, '$out'"
    wait_for 30 eval '[ -n "$(segments_since "$from")" ]' || fail "--toggle started no sound at the sink"
    heard_at=$(recorded)
    wait_for 30 recorded_past "$(awk -v t="$heard_at" 'BEGIN { print t + 1 }')"
    later --toggle
    [ "$status" -eq 0 ] && [ "$out" = "stopped" ] || fail "--toggle from running: status $status, '$out'"
    stopped_at=$(recorded)
    wait_for 30 recorded_past "$(awk -v t="$stopped_at" 'BEGIN { print t + 2 }')"
    voice=$(segments_since "$from")
    [ "$(echo "$voice" | wc -l)" -eq 1 ] || fail "more than one sound after --toggle: $voice"
    read -r _ _ length _ <<<"$voice"
    # A later start takes a second or two to hand its command over: the
    # voice is cut well before its end.
    awk -v l="$length" 'BEGIN { exit !(l < 4.5) }' || fail "--toggle did not stop the voice: $length s of 6 s heard"
    later --status
    [[ $out =~ ^stopped$'\n'"template: while awake"$'\n'"last voice: long.wav at "[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9:]{8}$ ]] ||
        fail "--status after a voice: '$out'"
}
