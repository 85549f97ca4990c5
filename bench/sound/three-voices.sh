#!/bin/bash
# Three voices at once, against three aplay processes playing the same files:
# process CPU on a private PulseAudio null sink (paced as heard; start-up
# excluded), and peak memory while three 20 MB recordings play on ALSA's null
# device (not paced, so it is quick).
#   three-voices.sh BUILD_DIR [ROUNDS] [BUFFER_FRAMES PERIOD_FRAMES]
set -eu

build=$(cd "$1" && pwd)
rounds=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
program="$build/bench/sound/three_voices"
session="$here/../../tests/support/session.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/tallomir-three.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Ten seconds of noise per voice, and empty files: playing those costs what
# starting up and opening the device cost, which both sides subtract.
for i in 1 2 3; do
    sox -r 44100 -c 2 -n -b 16 -e signed "$work/voice$i.wav" synth 10 whitenoise vol 0.3
    sox -r 44100 -c 2 -n -b 16 -e signed "$work/empty$i.wav" trim 0 0
    # 20 MB of sample data: 5,000,000 frames of 4 bytes.
    sox -r 44100 -c 2 -n -b 16 -e signed "$work/big$i.wav" synth 5000000s whitenoise vol 0.3
done

# The buffer and period our streams get through the pulse plugin at the
# slot's suggested latency of 0.5 s (PortAudio's choice for 1024-frame
# blocks, as the sound server logs it: "Requested tlength=696.60 ms,
# minreq=139.32 ms"), for aplay to play with the same. At the device's low
# latency they were 3072 and 1024.
same="--buffer-size=${3:-30720} --period-size=${4:-6144}"
cat >"$work/rounds.sh" <<SH
set -eu
for round in \$(seq 1 $rounds); do
    echo "slots \$("$program" play "$work"/voice1.wav "$work"/voice2.wav "$work"/voice3.wav)"
    echo "slots-startup \$("$program" play "$work"/empty1.wav "$work"/empty2.wav "$work"/empty3.wav)"
    echo "loudness \$("$program" loudness -23 "$work"/voice1.wav "$work"/voice2.wav "$work"/voice3.wav)"
    echo "loudness-startup \$("$program" loudness -23 "$work"/empty1.wav "$work"/empty2.wav "$work"/empty3.wav)"
    echo "warm \$("$program" warm -23 "$work"/voice1.wav "$work"/voice2.wav "$work"/voice3.wav)"
    echo "warm-startup \$("$program" warm -23 "$work"/empty1.wav "$work"/empty2.wav "$work"/empty3.wav)"
    echo "aplay \$("$program" aplay "$work"/voice1.wav "$work"/voice2.wav "$work"/voice3.wav)"
    echo "aplay-startup \$("$program" aplay "$work"/empty1.wav "$work"/empty2.wav "$work"/empty3.wav)"
    echo "same \$("$program" aplay $same "$work"/voice1.wav "$work"/voice2.wav "$work"/voice3.wav)"
    echo "same-startup \$("$program" aplay $same "$work"/empty1.wav "$work"/empty2.wav "$work"/empty3.wav)"
done
SH
echo "== CPU, three 10 s voices on a paced null sink, $rounds rounds"
"$session" run pulse record -- bash "$work/rounds.sh" | tee "$work/cpu.txt"
awk '
    { for (i = 2; i <= NF; i++) { split($i, kv, "="); if (kv[1] == "cpu_s") v = kv[2] }
      sum[$1] += v; n[$1]++ }
    function net(name) { return (sum[name] - sum[name "-startup"]) / n[name] }
    END {
        printf "mean CPU without start-up: slots %.4f s, aplay (its defaults) %.4f s, aplay (our buffer and period) %.4f s\n",
               net("slots"), net("aplay"), net("same")
        printf "mean CPU with start-up: slots %.4f s, aplay %.4f s, aplay (our sizes) %.4f s\n",
               sum["slots"] / n["slots"], sum["aplay"] / n["aplay"], sum["same"] / n["same"]
        printf "CPU ratio without start-up: slots/aplay %.2f, slots/aplay with our buffer and period %.2f\n",
               net("slots") / net("aplay"), net("slots") / net("same")
        printf "loudness at -23 LUFS (measured at load, gain in the callback): %.4f s, ratio to aplay %.2f, to plain slots %.2f\n",
               net("loudness"), net("loudness") / net("aplay"), net("loudness") / net("slots")
        printf "loudness at -23 LUFS measured ahead (found in the cache at load): %.4f s, ratio to aplay %.2f, to plain slots %.2f\n",
               net("warm"), net("warm") / net("aplay"), net("warm") / net("slots")
    }' "$work/cpu.txt" | tee "$work/cpu-summary.txt"

echo "== Memory, three 20 MB recordings on ALSA's null device"
"$session" run null -- "$program" play "$work"/big1.wav "$work"/big2.wav "$work"/big3.wav | tee "$work/memory.txt"
awk '{ for (i = 1; i <= NF; i++) { split($i, kv, "="); m[kv[1]] = kv[2] } }
     END { printf "peak growth %.1f MB for %.1f MB of samples (%.2f times)\n",
                  (m["peak_rss_kb"] - m["rss_before_kb"]) / 1024, m["sample_kb"] / 1024,
                  (m["peak_rss_kb"] - m["rss_before_kb"]) / m["sample_kb"] }' "$work/memory.txt"
tail -1 "$work/cpu-summary.txt"
