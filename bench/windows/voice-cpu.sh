#!/usr/bin/env bash
# Under Wine: the program's CPU per second of voice it plays, against the bare
# PortAudio MME player (mme_voices, a stream per voice as the program opens
# them, closed once played) playing voices of the same length and format.
# The program runs awake with waits of 29-30 s on 0.3 s voices (16-bit stereo,
# 44.1 kHz), about six voices a minute; the bare player one voice every 10 s.
# Voices are counted as the sink's new streams; the CPU of each process and of
# the Wine server it keeps busy are given apart, and the figure counts both.
# Once Run is pressed the pointer leaves the window, as a user's does who lets
# it play: resting on a button (POINTER=button), it costs about 3 CPU s a
# minute under Wine, which asks the hot-tracked button where the pointer is
# (WM_NCHITTEST) about a hundred times a second, voices or not.
#   [POINTER=away|button] voice-cpu.sh WINDOWS_BUILD [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-180}
voice=0.3
source "$(dirname "$0")/wine-session.sh"
players=$build/bench/mme_voices.exe
[ -f "$players" ] || fail "build $build first, with -DTALLOMIR_BENCH=ON"

# Every voice of the template alike: a 441 Hz tone as the bare player makes it.
rm -f "while awake"/*
for name in a b c d; do
    sox -n -r 44100 -c 2 -b 16 "while awake/$name.wav" synth "$voice" sine 441 vol 0.37
done

pactl subscribe >"$session/events.txt" 2>/dev/null &
remember pactl_subscribe $!
streams() { grep -c "'new' on sink-input" "$session/events.txt" || true; }
hz=$(getconf CLK_TCK)
export TICKS=$session/bare-ticks

# report NAME PROCESS_TICKS SERVER_TICKS VOICES: one line, and the figure
# (CPU seconds of both processes per voice-second) in $per_voice_second.
report() {
    per_voice_second=$(awk -v p="$2" -v s="$3" -v v="$4" -v len="$voice" -v hz="$hz" \
        'BEGIN { printf "%.3f", v ? (p + s) / hz / (v * len) : 0 }')
    awk -v n="$1" -v p="$2" -v s="$3" -v v="$4" -v len="$voice" -v hz="$hz" -v sec="$seconds" -v f="$per_voice_second" \
        'BEGIN { printf "%s: %d voices in %d s; CPU %.2f s (process %.2f, Wine server %.2f) per minute, %s s per voice-second\n",
                 n, v, sec, (p + s) / hz * 60 / sec, p / hz * 60 / sec, s / hz * 60 / sec, f }'
}

session_start program wine "$program"
app_pid=$last_pid
find_window
sleep 3
# shellcheck disable=SC2046
press() { xdotool mousemove --window "$window" $(at "$1" "$2"); sleep 0.3; xdotool click 1; }
press 238 13; xdotool key End BackSpace BackSpace BackSpace; xdotool type 29  # MinRandomTimeSec
press 418 13; xdotool key End BackSpace BackSpace BackSpace; xdotool type 30  # MaxRandomTimeSec
press 44 14
[ "${POINTER:-away}" = button ] || xdotool mousemove 1270 790
# The three chains start at 0, 12 and 24 s.
sleep 26
p0=$(cpu_ticks "$app_pid") s0=$(cpu_ticks "$wineserver_pid") v0=$(streams)
sleep "$seconds"
p1=$(cpu_ticks "$app_pid") s1=$(cpu_ticks "$wineserver_pid") v1=$(streams)
report program $((p1 - p0)) $((s1 - s0)) $((v1 - v0))
program_figure=$per_voice_second
close_program program

# The bare player for as long, its start-up counted with it: a shell waits
# for it and reads what its children used.
count=$(awk -v s="$seconds" 'BEGIN { printf "%d", s / 10 }')
s0=$(cpu_ticks "$wineserver_pid") v0=$(streams)
session_start bare bash -c 'wine "$@"; status=$?; awk "{ print \$16 + \$17 }" /proc/$$/stat >"$TICKS"; exit $status' \
    bare "$players" ours "$count" "$voice" 9.7
session_wait bare || fail "the bare player failed"
p1=$(cat "$TICKS")
s1=$(cpu_ticks "$wineserver_pid") v1=$(streams)
# Its start opens streams of its own before the first voice (two under Wine
# here): its voices are the ones it was asked for.
echo "bare player: $((v1 - v0)) streams for $count voices"
report "bare player" "$p1" $((s1 - s0)) "$count"
awk -v a="$program_figure" -v b="$per_voice_second" \
    'BEGIN { printf "program per voice-second against the bare player: %.2fx\n", (b > 0 ? a / b : 0) }'
