#!/usr/bin/python3
"""What a recording of the sink's monitor (s16le, stereo, 44100 Hz) holds.

A busy machine makes the sound server play silence where a stream's data came
late (a hole); the data then follows, delayed, none of it lost. So a voice's
length is taken without its holes (runs of exact zeros of 5 ms or more: a
sound's own zero crossings are single samples), and the holes are counted.

  heard.py segments REC [FROM_SECONDS]
      one line per stretch of sound, separated from the next by at least half
      a second of silence: start and end in seconds from the recording's
      start, the seconds sounding (without holes), the number of holes, the
      frequency from zero crossings (Hz) and the peak (0..1)
  heard.py span WAV
      a 16-bit PCM file's seconds sounding, from its first audible sample to
      its last, measured as above
  heard.py same REC EXPECTED_RAW [FROM_SECONDS]
      exits 0 when every frame of the expected s16le stereo bytes that is not
      silence occurs in the recording (after FROM_SECONDS), bit for bit and in
      order, with nothing between them but holes
"""
import struct
import sys
import wave

RATE = 44100
# Below this a sample is silence: Wine's mixer writes exact zeros between
# voices, and an 8-bit voice's quietest step is 256.
THRESHOLD = 64
GAP = RATE // 2


def hole_frames(rate):
    return rate * 5 // 1000


def samples_of(data, channels):
    data = data[: len(data) // (2 * channels) * (2 * channels)]
    return struct.unpack("<%dh" % (len(data) // 2), data)


def read_raw(path, start_seconds):
    with open(path, "rb") as f:
        f.seek(start_seconds * RATE * 4)
        return f.read()


def zero_runs(samples, first, last, shortest):
    """The runs of exact zeros of at least `shortest` samples in [first, last]."""
    runs, begin = [], None
    for i in range(first, last + 2):
        zero = i <= last and samples[i] == 0
        if zero and begin is None:
            begin = i
        elif not zero and begin is not None:
            if i - begin >= shortest:
                runs.append(i - begin)
            begin = None
    return runs


def segments(path, start_seconds):
    left = samples_of(read_raw(path, start_seconds), 2)[0::2]
    loud = [i for i, v in enumerate(left) if abs(v) > THRESHOLD]
    runs = []
    for i in loud:
        if runs and i - runs[-1][1] <= GAP:
            runs[-1][1] = i
        else:
            runs.append([i, i])
    for first, last in runs:
        holes = zero_runs(left, first, last, hole_frames(RATE))
        part = left[first : last + 1]
        sounding = (last - first + 1 - sum(holes)) / RATE
        crossings = sum(1 for a, b in zip(part, part[1:]) if (a < 0) != (b < 0))
        peak = max(abs(v) for v in part) / 32768
        print("%.3f %.3f %.3f %d %.1f %.3f" % (start_seconds + first / RATE, start_seconds + (last + 1) / RATE,
                                              sounding, len(holes), crossings / 2 / sounding, peak))


def span(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2
        channels, rate = w.getnchannels(), w.getframerate()
        samples = samples_of(w.readframes(w.getnframes()), channels)[0::channels]
    loud = [i for i, v in enumerate(samples) if abs(v) > THRESHOLD]
    if not loud:
        print("0")
        return
    quiet = sum(zero_runs(samples, loud[0], loud[-1], hole_frames(rate)))
    print("%.3f" % ((loud[-1] - loud[0] + 1 - quiet) / rate))


def same(path, expected_path, start_seconds):
    frames = lambda data: [f for f in zip(*[iter(samples_of(data, 2))] * 2)]
    heard = frames(read_raw(path, start_seconds))
    with open(expected_path, "rb") as f:
        expected = [f for f in frames(f.read()) if f != (0, 0)]
    sounding = [f for f in heard if f != (0, 0)]
    if not expected:
        sys.exit(1)
    for i in range(len(sounding) - len(expected) + 1):
        if sounding[i] == expected[0] and sounding[i : i + len(expected)] == expected:
            print("whole, bit for bit")
            sys.exit(0)
    sys.exit(1)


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
