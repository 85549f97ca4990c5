#!/usr/bin/env bash
# CPU of the real program when its sound server dies under three voices: the
# real program in a real window under Xvfb, on a private PulseAudio through
# ALSA's pulse plugin. Three long voices sound; the server is killed; the
# boxes stand for a while (each chain's "could not open stream" box); the
# server comes back, the boxes are closed, Stop and Run must sound again.
# Prints CPU seconds per minute while three voices play and while the boxes
# stand, the boxes counted, and the program's stderr.
# Usage: server-kill-cpu.sh TALLOMIR [SECONDS=30]
set -euo pipefail
program=$(realpath "$1") seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../tests/support/main-window.sh"

session_open
work=$session
mkdir -p "$work/voices/while awake"
session_pulse
for i in 0 1 2; do
    sox -r 22050 -c 1 -n -b 16 -e signed "$work/voices/while awake/long$i.wav" synth 60 whitenoise vol 0.3
done

session_xvfb

cd "$work/voices"
"$program" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
remember app $app_pid
find_window

ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
per_minute() { awk -v d="$1" -v hz="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", d / hz * 60 / s }'; }
inputs() { pactl list short sink-inputs 2>/dev/null | wc -l; }
# Message boxes are titled with the program's file name.
boxes() { xdotool search --onlyvisible --name "^$(basename "$program")\$" 2>/dev/null | wc -l; }

set_field 238 1; set_field 418 2
click 44 14
wait_for 40 bash -c "[ \$(pactl list short sink-inputs | wc -l) -ge 3 ]" || fail "three voices never sounded"
c0=$(cpu); sleep "$seconds"; c1=$(cpu)
playing=$(per_minute $((c1 - c0)))
echo "three voices playing: $playing CPU s per minute"

pulse kill
sleep 5
c0=$(cpu); sleep "$seconds"; c1=$(cpu)
standing=$(per_minute $((c1 - c0)))
kill -0 "$app_pid" || fail "the program died with its sound server"
echo "server killed, boxes standing ($(boxes) boxes): $standing CPU s per minute"

pulse start
for _ in $(seq 1 10); do
    id=$(xdotool search --onlyvisible --name "^$(basename "$program")\$" 2>/dev/null | tail -1) || break
    [ -n "$id" ] || break
    xdotool windowfocus --sync "$id" key Return || break
    sleep 0.3
done
echo "boxes left after closing: $(boxes)"
click 44 14; sleep 0.5; click 44 14
wait_for 20 bash -c "[ \$(pactl list short sink-inputs | wc -l) -ge 1 ]" && again=yes || again=no
echo "voices again after the server came back: $again"
echo "stderr of the program: $(wc -c <"$work/app.err") bytes"
head -5 "$work/app.err"
echo "CPU s per minute: $playing while three voices play, $standing while the boxes stand"
