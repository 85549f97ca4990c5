#!/usr/bin/env bash
# The real program left to itself (--run) on a private PulseAudio or PipeWire,
# under Xvfb, with its log read over AT-SPI. Its template (named in bytes that
# are not UTF-8) holds a FIFO and a truncated file among good voices, waits
# of 1-2 s; after its three chains sound, the sound server is stopped for
# 30 s and started again. Checks: within a longest wait or so after the
# server is back all three chains sound again; after three minutes every chain
# still sounds; no box ever opened; each failed start wrote one log line.
# Usage: left-alone-e2e.sh pulse|pipewire TALLOMIR XCLOSE
set -euo pipefail
server=$1 program=$(realpath "$2") xclose=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/reader-session.sh"

open_reader_session "$server"

# Voices of 5 s, so that three chains waiting 1-2 s sound at once most of the time.
template=$(printf 'left alone \351')
# "while awake" is there, as the program looks for it at start.
mkdir -p "$session/voices/$template" "$session/voices/while awake"
cd "$session/voices"
/usr/bin/python3 - "$template" <<'PY'
import math, struct, sys, wave
for i in range(6):
    with wave.open(f"{sys.argv[1]}/voice{i}.wav", "wb") as w:
        w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
        frame = lambda n: struct.pack("<hh", *(2 * [int(3000 * math.sin(n * (0.02 + 0.01 * i)))]))
        w.writeframes(b"".join(frame(n) for n in range(5 * 44100)))
PY
mkfifo "$template/fifo.wav"
# A data chunk that claims more than the file holds.
head -c 2000 "$template/voice0.wav" >"$template/truncated.wav"

server_stop() { if [ "$server" = pulse ]; then pulse stop; else end pipewire-pulse; fi; }
server_start() {
    if [ "$server" = pulse ]; then
        pulse start
    else
        session_start pipewire-pulse env XDG_RUNTIME_DIR="$session/pulse" pipewire-pulse
        wait_for 10 pactl info || fail "pipewire-pulse did not come back"
    fi
}
sounding() { [ "$(pactl list short sink-inputs 2>/dev/null | wc -l)" -ge "$1" ]; }
failures() { reader text | grep -c -e "^Can't open sound file: " -e "^Can't read sound file: " -e "^File opened, but " || true; }
# A box is a visible window named as the program (Qt keeps a hidden one too).
boxes() { xdotool search --onlyvisible --name '^tallomir$' 2>/dev/null | wc -l; }

start=$(date +%s)
session_start app env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" --run --template "$template"
find_window
set_field 238 1  # shortest wait
set_field 418 2  # longest wait
wait_for 60 eval 'reader text | grep -q "^Started voice 2 file: "' || fail "the third chain did not start: $(reader text)"
wait_for 30 sounding 3 || fail "three chains never sounded at once"

# The server away for 30 s: every start in that time fails and is logged.
before=$(failures)
server_stop
stopped=$(date +%s)
outage_over() { [ $(( $(date +%s) - stopped )) -ge 30 ] && [ "$(failures)" -ge $(( before + 9 )) ]; }
wait_for 60 outage_over || fail "starts without a server were not logged: $(( $(failures) - before )) lines"
server_start
back=$(date +%s.%N)
wait_for 20 sounding 3 || fail "not all three chains sound again after the server came back"
again=$(awk -v a="$back" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')

# Three minutes in all; in the last 20 s every chain still sounds.
wait_for 240 eval '[ $(( $(date +%s) - start )) -ge 160 ]'
wait_for 20 sounding 3 || fail "not every chain sounds after three minutes"
[ "$(boxes)" -eq 0 ] || fail "a box opened"

# Each failed start wrote one line, just before its "Started" line.
log=$(reader text)
awk '
    /^(Can.t open sound file|Can.t read sound file|File opened, but could not open stream for sound file): / {
        if (failed) { print "two failure lines in a row: " $0; bad = 1 }
        failed = 1; n++; file = $0; sub(/.*\//, "", file); next
    }
    /^Started (voice [0-9]|playing) file: / {
        started = $0; sub(/.*file: /, "", started)
        if (failed && started != file) { print "failure for " file " before the start of " started; bad = 1 }
        if (!failed && (started == "fifo.wav" || started == "truncated.wav")) { print "no failure line for " $0; bad = 1 }
        if (started == "fifo.wav" || started == "truncated.wav") broken++
        failed = 0; next
    }
    failed { print "not a start after a failure: " $0; bad = 1; failed = 0 }
    END { printf "%d failures logged, %d starts of a broken file\n", n, broken; exit bad || broken == 0 }
' <<<"$log" >"$session/failures.txt" || fail "$(cat "$session/failures.txt")"

"$xclose" "$window"
status=0
session_wait app || status=$?
[ "$status" -eq 0 ] || { cat "$session/app.log"; fail "the program exited with $status"; }
echo "left-alone-e2e ($server): $(cat "$session/failures.txt"); three chains again ${again} s after the server came back; no box"
