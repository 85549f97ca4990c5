#!/usr/bin/env bash
# The real program in real time: awake mode with waits of 1-2 s for a long
# stretch, then an asleep-mode stretch, on a private PulseAudio null sink
# (paced as a listener hears it), in a real window under Xvfb. Every stream
# the program opens is recorded on its own (parec --monitor-stream) and its
# recording searched for the last bytes of the voice file: a stream whose end
# was not heard shows there. Figures come from /proc of the program between
# two moments when it is stopped.
# Usage: realtime-soak.sh TALLOMIR [AWAKE_MINUTES=30] [ASLEEP_MINUTES=5]
# Needs: scripts/setup.sh bench (pulseaudio, pulseaudio-utils, xvfb, xdotool, sox, python3).
set -euo pipefail
program=$(realpath "$1") awake_min=${2:-30} asleep_min=${3:-5}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/support/main-window.sh"

# KEEP_SOAK=1 keeps the recordings.
[ -n "${KEEP_SOAK:-}" ] && export KEEP_SESSION=1
session_open
work=$session
mkdir -p "$work/caps" "$work/voices/while awake" "$work/voices/while asleep"
session_pulse

# The sink's monitor over one stretch: mix_start NAME, mix_stop.
mix_start() {
    parec -d tallomir_sink.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=20 \
        >"$work/mix-$1.raw" 2>/dev/null &
    remember mix $!
}
mix_stop() { end mix; }

# Noise of 0.6 to 1.6 s: long enough for the recorder to join each stream
# before it ends. sox draws new noise each time; the checker reads the files.
for i in 0 1 2 3 4 5; do
    len=$(awk -v i="$i" 'BEGIN { print 0.6 + i * 0.2 }')
    sox -r 44100 -c 2 -n -b 16 -e signed "$work/voices/while awake/voice$i.wav" synth "$len" whitenoise vol 0.3
    sox -r 44100 -c 2 -n -b 16 -e signed "$work/voices/while asleep/night$i.wav" synth "$len" whitenoise vol 0.3
done

session_xvfb

# One recorder per stream, started the moment PulseAudio announces it.
mkfifo "$work/events"
pactl subscribe >"$work/events" &
remember subscribe $!
(
    while read -r _ kind _ what index; do
        [ "$what" = sink-input ] && [ "$kind" = "'new'" ] || continue
        index=${index#\#}
        parec --monitor-stream="$index" --raw --format=s16le --rate=44100 --channels=2 \
            --latency-msec=20 >"$work/caps/$index.raw" 2>/dev/null &
    done <"$work/events"
) &
sleep 0.5

cd "$work/voices"
"$program" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
remember app $app_pid
find_window
run_stop() { click 44 14; }
stop() { run_stop; date +%s.%N >>"$work/stops.txt"; }

ticks=$(getconf CLK_TCK)
# Streams that sounded: PortAudio opens the device twice per voice, and the
# first of the two never plays.
streams() { find "$work/caps" -name '*.raw' -size +0 | wc -l; }
# rss_kb fds threads cpu_ticks streams
probe() {
    echo "$(awk '/VmRSS/ { print $2 }' /proc/$app_pid/status) $(ls /proc/$app_pid/fd | wc -l)" \
         "$(awk '/Threads/ { print $2 }' /proc/$app_pid/status)" \
         "$(awk '{ print $14 + $15 }' /proc/$app_pid/stat) $(streams)"
}
timeline() { echo "  $(date -u +%H:%M:%S) rss_kb/fds/threads/cpu_ticks/streams: $(probe)"; }

# stretch NAME MINUTES: runs, stops after the first minute to take the
# starting figures, runs on, stops again and takes the closing ones.
stretch() {
    local name=$1 minutes=$2 a b
    run_stop; sleep 60; stop; sleep 3
    a=$(probe); echo "$name: stopped after the first minute: $a"
    run_stop
    for _ in $(seq 2 "$minutes"); do sleep 60; timeline; done
    stop; sleep 3
    b=$(probe); echo "$name: stopped at the end: $b"
    echo "$a $b" >"$work/figures-$name.txt"
    echo "$a $b" | awk -v n="$name" -v hz="$ticks" '{
        v = $10 - $5
        printf "%s: %d voices in %d min; rss %+d kB (%.0f bytes per voice); fds %d -> %d; threads %d -> %d; CPU %.2f s (%.2f ms per voice)\n",
               n, v, '"$minutes"' - 1, $6 - $1, v ? ($6 - $1) * 1024 / v : 0, $2, $7, $3, $8, ($9 - $4) / hz, v ? ($9 - $4) / hz * 1000 / v : 0 }' |
        tee -a "$work/summary.txt"
}

first=$(probe); echo "window open, stopped: $first"
set_field 238 1; set_field 418 2
echo "== awake, waits 1-2 s, $awake_min min"
mix_start awake
stretch awake "$awake_min"
mix_stop
ls "$work/caps" | sed 's/\.raw$//' | sort -n | sed "s|.*|$work/caps/&.raw|" >"$work/awake-caps.txt"

# The asleep template: open the list, pick it by its first letters.
# (The list's popup is a window of its own: type to whatever has the focus.)
click 260 37; sleep 0.5
xdotool type "while as"; xdotool key Return; sleep 0.5
set_field 238 1; set_field 418 2
echo "== asleep, waits 1-2 s, $asleep_min min"
mix_start asleep
stretch asleep "$asleep_min"
mix_stop

kill "$app_pid"
session_wait app || true
sleep 1
end subscribe

echo "stderr of the program: $(wc -c <"$work/app.err") bytes"
head -5 "$work/app.err"
ls "$work/caps" | sed 's/\.raw$//' | sort -n | sed "s|.*|$work/caps/&.raw|" | grep -vxFf "$work/awake-caps.txt" >"$work/asleep-caps.txt" || true
python3 "$here/tails-heard.py" awake "$work/voices" "$work/mix-awake.raw" "$work/stops.txt" "$work/awake-caps.txt" |
    tee -a "$work/summary.txt"
python3 "$here/tails-heard.py" asleep "$work/voices" "$work/mix-asleep.raw" "$work/stops.txt" "$work/asleep-caps.txt" |
    tee -a "$work/summary.txt"
echo "== summary"
cat "$work/summary.txt"
cat "$work/figures-awake.txt" "$work/figures-asleep.txt" | awk -v hz="$ticks" '
    { v[NR] = $10 - $5; r[NR] = ($6 - $1) * 1024; c[NR] = ($9 - $4) / hz * 1000; fd = fd " " $2 "->" $7; th = th " " $3 "->" $8 }
    END { printf "soak: awake %d voices, %.0f bytes resident and %.1f ms CPU per voice; asleep %d voices, %.0f bytes and %.1f ms per voice; fds%s; threads%s\n",
                 v[1], r[1] / v[1], c[1] / v[1], v[2], r[2] / v[2], c[2] / v[2], fd, th }'
