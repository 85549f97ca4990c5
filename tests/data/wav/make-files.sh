#!/bin/sh
# Regenerates the WAV files the tests read, as written by real tools.
# Their header values are checked by tests/wav/WavSoundFileTest.cpp.
set -e
cd "$(dirname "$0")"
sox -n -r 8000 -b 8 -c 1 -e unsigned sox-u8-mono-odd.wav synth 0.1001 sine 440 vol 0.5
sox -n -r 22050 -b 16 -c 2 sox-s16-stereo.wav synth 0.02 sine 440 sine 660 vol 0.5
sox -n -r 44100 -b 24 -c 1 sox-s24-extensible.wav synth 0.02 sine 440 vol 0.5
sox -n -t wavpcm -r 44100 -b 24 -c 1 sox-s24-wavpcm.wav synth 0.02 sine 440 vol 0.5
sox -n -r 16000 -b 32 -e floating-point -c 1 sox-f32-fact.wav synth 0.02 sine 440 vol 0.5
espeak-ng -s 450 -w espeak-a.wav "a"
