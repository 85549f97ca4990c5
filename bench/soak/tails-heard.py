#!/usr/bin/env python3
"""Which streams sounded their voice file to its last frame.

tails-heard.py NAME VOICE_ROOT MIX STOP_TIMES CAPTURE_LIST
VOICE_ROOT holds template folders of 16-bit stereo WAV files. CAPTURE_LIST
names one file a line, each
one stream's own recording (parec --monitor-stream), MIX the sink's monitor
over the same stretch. STOP_TIMES lists the moments Stop was pressed: a
stream whose recording ends within a few seconds of one may be cut on purpose.
A stream's own recording loses its last data when the recorder lags as the
stream goes away; the sink's monitor never does, but overlapping voices mix
there, so it decides only where one voice sounds at a time.
"""
import os
import sys

TAIL = 4096    # the last 1024 frames of a voice
PROBE = 1024   # enough noise to name the voice a recording holds


def voice_data(path):
    with open(path, 'rb') as f:
        b = f.read()
    at = b.find(b'data')
    size = int.from_bytes(b[at + 4:at + 8], 'little')
    return b[at + 8:at + 8 + size]


def main():
    name, root, mix_path, stops_path = sys.argv[1:5]
    stops = [float(x) for x in open(stops_path).read().split()] if os.path.exists(stops_path) else []
    voices = [voice_data(os.path.join(d, f)) for d, _, fs in os.walk(root)
              for f in fs if f.endswith('.wav')]
    streams = own = near_stop = 0
    for path in open(sys.argv[5]).read().split():
        rec = open(path, 'rb').read()
        start = next((i for i in range(0, len(rec) - PROBE, 4) if rec[i:i + 4] != b'\0\0\0\0'), None)
        if start is None:
            continue  # PortAudio's first open of the device, never written to
        streams += 1
        probe = rec[start:start + PROBE]
        voice = next((v for v in voices if probe in v), None)
        if voice is not None and voice[-TAIL:] in rec:
            own += 1
        elif any(abs(os.path.getmtime(path) - s) < 3 for s in stops):
            near_stop += 1
    mix = open(mix_path, 'rb').read() if os.path.exists(mix_path) else b''
    in_mix = sum(mix.count(v[-TAIL:]) for v in voices)
    print(f'{name}: {streams} voices; end heard in the stream\'s own recording {own}, '
          f'not there and near a Stop {near_stop}, not there otherwise {streams - own - near_stop}; '
          f'ends found in the sink\'s monitor {in_mix} (unheard at most {streams - in_mix})')


main()
