#!/usr/bin/env bash
# Resident memory of the program under Wine per voice it logs: awake mode,
# waits of 1-2 s, voices played in real time on the private PulseAudio's null
# sink, counted as the sink's new streams (one per voice). After a settling
# minute the resident size is sampled through the run (below, why); every
# minute a line shows where the resident pages are: the heap and other
# private memory (anon), mapped files (file) and shared memory (shmem).
#   log-resident.sh WINDOWS_BUILD [SECONDS]
set -euo pipefail
build=$(cd "$1" && pwd)
seconds=${2:-600}
source "$(dirname "$0")/wine-session.sh"

pactl subscribe >"$session/events.txt" 2>/dev/null &
remember pactl_subscribe $!
session_start program wine "$program"
app_pid=$last_pid
find_window
sleep 3
# shellcheck disable=SC2046
press() { xdotool mousemove --window "$window" $(at "$1" "$2"); sleep 0.3; xdotool click 1; }
press 238 13; xdotool key End BackSpace BackSpace BackSpace; xdotool type 1  # MinRandomTimeSec
press 418 13; xdotool key End BackSpace BackSpace BackSpace; xdotool type 2  # MaxRandomTimeSec
press 44 14

resident_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status"; }
voices() { grep -c "'new' on sink-input" "$session/events.txt" || true; }
resident_split() {
    awk '/^Rss(Anon|File|Shmem)/ { sub(/^Rss/, "", $1); sub(/:$/, "", $1); printf " %s %s kB", tolower($1), $2 }' \
        "/proc/$app_pid/status"
}
# Under Wine the resident size swings by a few MB as stream threads come and
# go, so two single readings say little. A sample every second (the low
# points are brief); the figure is how far the floor (the least resident
# size) of the run's second half lies above the first half's, per voice
# played between the halves' starts: a leak raises every sample, the floor too.
sleep 60
voices0=$(voices) begin=$SECONDS report=0
: >"$session/samples.txt"
while (( SECONDS - begin < seconds )); do
    elapsed=$(( SECONDS - begin ))
    echo "$elapsed $(( $(voices) - voices0 )) $(resident_kb)" >>"$session/samples.txt"
    if (( elapsed >= report )); then
        echo "after $elapsed s: $(( $(voices) - voices0 )) voices, resident $(resident_kb) kB:$(resident_split)"
        report=$(( report + 60 ))
    fi
    sleep 1
done
[ "$(( $(voices) - voices0 ))" -gt 0 ] || fail "no voice played in $seconds s"
close_program program
awk '{ t[NR] = $1; v[NR] = $2; r[NR] = $3 }
     END {
         half = int(NR / 2); a = r[1]; b = r[half + 1]
         for (i = 1; i <= half; i++) if (r[i] < a) a = r[i]
         for (i = half + 1; i <= NR; i++) if (r[i] < b) b = r[i]
         n = v[half + 1] - v[1]
         printf "floor of the resident size: %d kB in the first %d s, %d kB in the last %d s; %d voices between\n",
                a, t[half + 1], b, t[NR] - t[half + 1], n
         printf "resident memory per voice under Wine: %.0f bytes\n", (b - a) * 1024 / n
     }' "$session/samples.txt"
