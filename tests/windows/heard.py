#!/usr/bin/python3
"""What a recording of the sink's monitor (s16le, stereo, 44100 Hz) holds.

  heard.py segments REC [FROM_SECONDS]
      one line per stretch of sound, separated from the next by at least half
      a second of silence: start and end in seconds from the recording's
      start, the frequency from zero crossings (Hz) and the peak (0..1)
  heard.py span WAV
      seconds from a 16-bit PCM file's first audible sample to its last
  heard.py same REC EXPECTED_RAW [FROM_SECONDS]
      exits 0 when the expected s16le stereo bytes occur in the recording
      (after FROM_SECONDS) whole, as one run, bit for bit
"""
import struct
import sys
import wave

RATE = 44100
# Below this a sample is silence: Wine's mixer writes exact zeros between
# voices, and an 8-bit voice's quietest step is 256.
THRESHOLD = 64
GAP = RATE // 2


def left_channel(path, start=0):
    with open(path, "rb") as f:
        f.seek(start * RATE * 4)
        data = f.read()
    data = data[: len(data) // 4 * 4]
    return struct.unpack("<%dh" % (len(data) // 2), data)[0::2]


def segments(path, start_seconds):
    samples = left_channel(path, start_seconds)
    loud = [i for i, v in enumerate(samples) if abs(v) > THRESHOLD]
    runs = []
    for i in loud:
        if runs and i - runs[-1][1] <= GAP:
            runs[-1][1] = i
        else:
            runs.append([i, i])
    for first, last in runs:
        part = samples[first : last + 1]
        crossings = sum(1 for a, b in zip(part, part[1:]) if (a < 0) != (b < 0))
        seconds = (last - first + 1) / RATE
        peak = max(abs(v) for v in part) / 32768
        print("%.3f %.3f %.1f %.3f" % (start_seconds + first / RATE, start_seconds + (last + 1) / RATE,
                                       crossings / 2 / seconds, peak))


def span(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2
        channels, rate = w.getnchannels(), w.getframerate()
        data = w.readframes(w.getnframes())
    samples = struct.unpack("<%dh" % (len(data) // 2), data)[0::channels]
    loud = [i for i, v in enumerate(samples) if abs(v) > THRESHOLD]
    print("%.3f" % ((loud[-1] - loud[0] + 1) / rate if loud else 0))


def same(path, expected_path, start_seconds):
    with open(path, "rb") as f:
        f.seek(start_seconds * RATE * 4)
        recording = f.read()
    with open(expected_path, "rb") as f:
        expected = f.read()
    sys.exit(0 if expected and expected in recording else 1)


if __name__ == "__main__":
    command = sys.argv[1]
    if command == "segments":
        segments(sys.argv[2], int(float(sys.argv[3])) if len(sys.argv) > 3 else 0)
    elif command == "span":
        span(sys.argv[2])
    elif command == "same":
        same(sys.argv[2], sys.argv[3], int(float(sys.argv[4])) if len(sys.argv) > 4 else 0)
    else:
        sys.exit(__doc__)
