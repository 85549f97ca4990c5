#!/usr/bin/env bash
# Every voice at one loudness, as a private PulseAudio's sink hears it: the
# real program (Qt offscreen) plays one voice per run, made by sox at -10,
# -20 and -32 LUFS, with --loudness -23; ffmpeg's ebur128 filter, not the
# program, judges what the sink's monitor recorded. A voice whose peak would
# pass -1 dBTP at the target stays at or below it, also when it replaced a
# measured voice with the same size and time, and under a wrong cached figure.
# The desktop's Volume at 0.5 (MPRIS, through playerctl, its change
# announced) halves what is heard, and Stop leaves no stream on the server.
# Usage: loudness-e2e.sh TALLOMIR
set -euo pipefail
program=$(realpath "$1")
source "$(cd "$(dirname "$0")/../support" && pwd)/session.sh"
need "sox" sox
need "ffmpeg" ffmpeg
need "playerctl" playerctl
need "python3" python3

session_open
session_pulse
session_bus
export QT_QPA_PLATFORM=offscreen
# The session's own cache and logs, whatever the caller's environment says.
export XDG_CACHE_HOME=$session/cache XDG_STATE_HOME=$session/state
made=$session/made
mkdir -p "$made"

# "I TP": integrated loudness (LUFS) and true peak (dBTP) of a WAV file, or of
# a raw recording of the sink (s16le stereo 44.1 kHz) with "raw".
measure() {
    local input=(-i "$1")
    [ "${2:-}" = raw ] && input=(-f s16le -ar 44100 -ac 2 -i "$1")
    ffmpeg -nostats -hide_banner "${input[@]}" -af ebur128=peak=true -f null - 2>&1 |
        awk '/Integrated loudness:/ { s = "I" } /True peak:/ { s = "P" }
             s == "I" && $1 == "I:" { i = $2 } s == "P" && $1 == "Peak:" { p = $2 }
             END { if (i == "" || p == "") exit 1; print i, p }'
}

# A 3 s stereo tone at the given integrated loudness, through a reference
# whose loudness ffmpeg reads; "click" then adds a 5 ms burst at -6 dBFS.
make_voice() {  # make_voice NAME LUFS [click]
    local name=$1 lufs=$2 ref=$made/ref-$1.wav have
    sox -n -r 44100 -c 2 -b 16 "$ref" synth 3 sine 440 vol 0.1
    have=$(measure "$ref" | cut -d' ' -f1)
    sox "$ref" "$made/$name.wav" gain "$(awk -v a="$lufs" -v b="$have" 'BEGIN { print a - b }')"
    if [ "${3:-}" = click ]; then
        sox -n -r 44100 -c 2 -b 16 "$made/burst.wav" synth 0.005 sine 1000 vol 0.5 pad 1.5 1.495
        sox -m -v 1 "$made/$name.wav" -v 1 "$made/burst.wav" "$made/mixed.wav"
        mv "$made/mixed.wav" "$made/$name.wav"
    fi
}

# True once the recording holds sound followed by half a second of silence:
# the voice has played out.
played_out() {
    python3 - "$TALLOMIR_RECORDING" <<'PY'
import array, sys
data = open(sys.argv[1], 'rb').read()
a = array.array('h')
a.frombytes(data[:len(data) // 4 * 4])
last = next((i for i in range(len(a) - 1, -1, -1) if abs(a[i]) > 16), -1)
sys.exit(0 if last >= 0 and (len(a) - 1 - last) // 2 >= 22050 else 1)
PY
}

# Runs the program in the voices folder with ARGS until its one voice has
# played out; prints what the sink heard ("I TP").
listen() {  # listen ARGS...
    session_record
    (cd "$session/voices" && session_start app "$program" "$@")
    wait_for 30 played_out || fail "no voice played out with $*"
    end app
    end parec
    measure "$TALLOMIR_RECORDING" raw
}

# Plays FILE as the only voice of "while awake" with the program's ARGS,
# once; prints what the sink heard ("I TP").
heard() {  # heard FILE ARGS...
    local file=$1
    shift
    rm -rf "$session/voices"
    mkdir -p "$session/voices/while awake"
    cp "$file" "$session/voices/while awake/"
    listen "$@"
}

# The lines of the program's log files that start with TEXT.
logged() { cat "$XDG_STATE_HOME/tallomir/"*.log | sed 's/^[0-9:]* //' | grep -F -- "$1"; }

within() { awk -v a="$1" -v b="$2" -v d="$3" 'BEGIN { exit !(a - b <= d && b - a <= d) }'; }

for lufs in -10 -20 -32; do
    make_voice "at$lufs" "$lufs"
    read -r i _ < <(measure "$made/at$lufs.wav")
    within "$i" "$lufs" 0.2 || fail "sox made $i LUFS, not $lufs"
    read -r i tp < <(heard "$made/at$lufs.wav" --run --loudness -23)
    within "$i" -23 1 || fail "a voice at $lufs LUFS was heard at $i LUFS with --loudness -23"
    echo "voice at $lufs LUFS heard at $i LUFS, true peak $tp dBTP"
done

# Its click would pass -1 dBTP at -23 LUFS: the voice is held under the ceiling.
make_voice click -32 click
read -r i tp < <(measure "$made/click.wav")
awk -v tp="$tp" -v i="$i" 'BEGIN { exit !(tp - i + -23 > 0) }' || fail "the click voice ($i LUFS, $tp dBTP) would not pass the ceiling"
read -r i tp < <(heard "$made/click.wav" --run --loudness -23)
awk -v tp="$tp" 'BEGIN { exit !(tp <= -1.0) }' || fail "the click voice was heard at $tp dBTP, above -1"
echo "click voice heard at $i LUFS, true peak $tp dBTP"

# A voice measured at -40 LUFS, then replaced by a full-scale square wave of
# the same size and time (as cp -p of a file that touch -r dated makes it):
# the cache must not lend the square the quiet voice's +17 dB.
make_voice quiet -40
# Made at the voices' own rate and width: no resampling, no dither.
sox -r 44100 -c 2 -n -b 16 -D "$made/square.wav" synth 3 square 440 vol 0.999
[ "$(stat -c %s "$made/square.wav")" = "$(stat -c %s "$made/quiet.wav")" ] || fail "the square and the quiet voice differ in size"
voice="$session/voices/while awake/quiet.wav"
read -r i tp < <(heard "$made/quiet.wav" --run --loudness -23)
echo "quiet voice heard at $i LUFS, true peak $tp dBTP"
before=$(stat -c '%s %Y' "$voice")
touch -r "$voice" "$made/square.wav"
cp -p "$made/square.wav" "$voice"
[ "$(stat -c '%s %Y' "$voice")" = "$before" ] || fail "the replacement changed size or time: $before, now $(stat -c '%s %Y' "$voice")"
read -r i tp < <(listen --run --loudness -23)
awk -v tp="$tp" 'BEGIN { exit !(tp <= -1.0 + 0.3) }' || fail "the square in the quiet voice's place was heard at $tp dBTP, above -1"
logged "Loudness" | tail -n 1 | grep -q "^Loudness: " || fail "the square was not measured again: $(logged Loudness | tail -n 1)"
echo "square in its place, same size and time: measured again, heard at $i LUFS, true peak $tp dBTP"

# A cache that is simply wrong about it: the square's own sample peak holds
# every sample at or under -1 dBFS (the stream reaches the sink unconverted).
cache=$XDG_CACHE_HOME/tallomir/loudness.cache
awk -v name="$voice" '{ if (NR > 1 && substr($0, length($0) - length(name) + 1) == name) { $6 = -40; $7 = -40 } print }' \
    "$cache" >"$cache.new" && mv "$cache.new" "$cache"
grep -q -- " -40 -40 " "$cache" || fail "the cache holds no entry for the square to falsify"
read -r i tp < <(listen --run --loudness -23)
logged "Loudness (cached): -40.0 LUFS" >/dev/null || fail "the falsified figure was not used: $(logged Loudness | tail -n 1)"
peak=$(sox -t raw -r 44100 -e signed -b 16 -c 2 "$session/recording.raw" -n stats 2>&1 | awk '$1 == "Pk" && $2 == "lev" { print $4 }')
awk -v p="$peak" 'BEGIN { exit !(p != "" && p <= -1.0) }' || fail "under a wrong figure the square's samples peaked at $peak dBFS"
echo "square under a wrong cached figure: sample peak $peak dBFS at the sink, true peak $tp dBTP"

# Loudness off, Volume 0.5 from the desktop before Play: half the amplitude,
# judged by the peak (the loudness of a capture with silence around the voice
# reads a few tenths lower than the file's own).
read -r _ own < <(measure "$made/at-20.wav")
rm -rf "$session/voices"
mkdir -p "$session/voices/while awake"
cp "$made/at-20.wav" "$session/voices/while awake/"
session_record
(cd "$session/voices" && session_start app "$program")
wait_for 20 playerctl -p tallomir status || fail "no media controls"
session_start volumes playerctl -p tallomir --follow volume
wait_for 5 grep -q . "$session/volumes.log" || fail "playerctl follows no volume"
playerctl -p tallomir volume 0.5
wait_for 5 grep -qx "0.500000" "$session/volumes.log" || fail "no Volume change announced: $(cat "$session/volumes.log")"
[ "$(playerctl -p tallomir volume)" = "0.500000" ] || fail "Volume reads $(playerctl -p tallomir volume)"
playerctl -p tallomir play
wait_for 30 played_out || fail "Play played no voice"
# Stopped, the player holds no stream on the server: the desktop's mixer
# shows none.
streams=$(pactl list short sink-inputs | wc -l)
[ "$streams" -ge 1 ] || fail "no stream while running: nothing for Stop to close"
playerctl -p tallomir stop
wait_for 10 eval '[ -z "$(pactl list short sink-inputs)" ]' ||
    fail "after Stop the server still lists: $(pactl list short sink-inputs)"
echo "Stop: $streams stream(s) on the server while running, none once stopped"
end app
end parec
read -r _ tp < <(measure "$TALLOMIR_RECORDING" raw)
within "$tp" "$(awk -v a="$own" 'BEGIN { print a - 6.02 }')" 0.1 || fail "at Volume 0.5 a voice peaking at $own dBTP was heard at $tp"
echo "Volume 0.5: a voice peaking at $own dBTP heard at $tp dBTP"
