#!/usr/bin/env bash
# Every run its own chains, and no box for a program left to itself, on a
# private PulseAudio under Xvfb with the log read over AT-SPI:
# 1. --run --template NAME in a folder without "while awake": no box, no word
#    of it, the named template plays. Voices per 20 s (waits of 1-2 s) before
#    and after Stop and Run pressed five times in a row: at most 1.3 times as
#    many. After the night's switch, every gap between voices at the sink is
#    at least the asleep template's shortest wait (3 s; 2.5 s allowed).
# 2. The night's folder away at the switch time: one log line, no box, and
#    the night's voices once the folder is back.
# Usage: own-chains-e2e.sh TALLOMIR XCLOSE
set -euo pipefail
program=$(realpath "$1") xclose=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/reader-session.sh"
heard=$here/../windows/heard.py
need sox sox

open_reader_session pulse
session_record

# A box is a visible window named as the program (Qt keeps a hidden one too).
boxes() { xdotool search --onlyvisible --name '^tallomir$' 2>/dev/null | wc -l; }
starts() { reader text | grep -c -e '^Started voice [0-9] file: ' -e '^Started playing file: ' || true; }
recorded() { awk -v b="$(stat -c %s "$TALLOMIR_RECORDING")" 'BEGIN { printf "%.2f", b / 176400 }'; }
# Local time runs 25 s into a minute from now on (the time zone is shifted),
# so that a switch time can be named a known number of seconds ahead.
shift_clock() {
    local s
    s=$(date -u +%S)
    export TZ="TLM-0:00:$(printf %02d $(( (25 - 10#$s + 60) % 60 )))"
}
# HH:MM of the minute that begins SECONDS (35 + 60 n) from now.
minute_ahead() { date -d "+$(( $1 + 10 )) sec" +%H:%M; }
make_voices() {  # FOLDER COUNT: tones of 0.4 s
    mkdir -p "$1"
    for i in $(seq "$2"); do
        sox -n -r 44100 -c 2 -b 16 "$1/v$i.wav" synth 0.4 sine $(( 300 + 60 * i )) vol 0.5
    done
}
close_program() {
    "$xclose" "$window"
    local status=0
    session_wait app || status=$?
    [ "$status" -eq 0 ] || { cat "$session/app.log"; fail "the program exited with $status"; }
}
line_after() {  # LINE PATTERN: a line matching PATTERN follows LINE in the log
    reader text | awk -v line="$1" -v pattern="$2" '$0 == line { seen = 1; next } seen && $0 ~ pattern { found = 1 } END { exit !found }'
}

# --- 1. A named template without "while awake", Stop and Run, the night.
mkdir -p "$session/one"
cd "$session/one"
make_voices "my voices" 5
make_voices "while asleep" 3
shift_clock
asleep_at=$(minute_ahead 155)
session_start app env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$program" --run --template "my voices" --awake-at "$(date -d '12 hours ago' +%H:%M)" --asleep-at "$asleep_at"
find_window
set_field 238 1  # shortest wait
set_field 418 2  # longest wait
wait_for 40 eval 'reader text | grep -q "^Started voice 2 file: "' || fail "the third chain did not start: $(reader text)"
[ "$(boxes)" -eq 0 ] || fail "a box stands at start"
reader text | grep -q "while awake" && fail "the log speaks of \"while awake\": $(reader text)"

before=$(starts); sleep 20; before=$(( $(starts) - before ))
for _ in 1 2 3 4 5; do
    click 44 14  # Stop
    click 44 14  # Run
done
wait_for 40 eval '[ "$(reader text | grep -c "^Started voice 2 file: ")" -ge 2 ]' ||
    fail "the run after the clicks did not start its third chain: $(reader text | tail -n 20)"
after=$(starts); sleep 20; after=$(( $(starts) - after ))
echo "voices per 20 s: $before before five Stop and Run, $after after"
awk -v b="$before" -v a="$after" 'BEGIN { exit !(b >= 10 && a <= 1.3 * b) }' ||
    fail "voices per 20 s: $before before five Stop and Run, $after after"

switched_line="Schedule switched to template: while asleep"
wait_for 150 eval 'reader text | grep -qx "$switched_line"' || fail "no switch at $asleep_at: $(reader text | tail -n 20)"
switched_at=$(recorded)
# The recording lags the log: the day's last voice, over for the program
# when it switched, may still be heard after the moment the line is seen.
# It is cut off at that moment and is no night voice, so the gaps are
# counted from the first voice that begins after it.
gaps_heard() { "$heard" segments "$TALLOMIR_RECORDING" "$switched_at" | awk -v from="$switched_at" '
    $1 <= from + 0.01 { next }
    seen { gap = $1 - end; if (min == "" || gap < min) min = gap; n++ }
    { end = $2; seen = 1 }
    END { printf "%d %.2f\n", n, min }'; }
wait_for 90 eval '[ "$(gaps_heard | cut -d" " -f1)" -ge 4 ]' || fail "fewer than five voices heard after the switch: $(gaps_heard)"
read -r gaps shortest <<<"$(gaps_heard)"
awk -v s="$shortest" 'BEGIN { exit !(s >= 2.5) }' ||
    fail "a gap of $shortest s between asleep voices: $("$heard" segments "$TALLOMIR_RECORDING" "$switched_at")"
close_program

# --- 2. The night's folder away at the switch, back later.
mkdir -p "$session/two"
cd "$session/two"
make_voices "while awake" 3
make_voices "while asleep" 3
shift_clock
asleep_at=$(minute_ahead 35)
session_start app env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$program" --run --awake-at "$(date -d '12 hours ago' +%H:%M)" --asleep-at "$asleep_at"
find_window
wait_for 20 eval 'reader text | grep -q "^Started voice 0 file: "' || fail "the day did not play: $(reader text)"
mv "while asleep" "$session/away"
missing_line="Can't get dir contents: while asleep/"
wait_for 60 eval 'reader text | grep -qx "$switched_line"' || fail "no switch at $asleep_at: $(reader text | tail -n 20)"
wait_for 10 eval 'reader text | grep -qx "$missing_line"' || fail "the folder away was not logged: $(reader text | tail -n 20)"
sleep 5
[ "$(boxes)" -eq 0 ] || fail "a box stands for the folder away"
line_after "$missing_line" "^Started" && fail "a voice started with the folder away: $(reader text | tail -n 20)"
mv "$session/away" "while asleep"
wait_for 30 line_after "$missing_line" "^Started voice 0 file: " ||
    fail "no voice once the folder was back: $(reader text | tail -n 20)"
[ "$(reader text | grep -cx "$missing_line")" -eq 1 ] || fail "the folder away was logged more than once"
close_program
echo "own-chains-e2e: voices per 20 s $before before five Stop and Run, $after after;" \
    "$gaps gaps after the night's switch, the shortest $shortest s; the night's folder away: logged once, played when back; no box"
