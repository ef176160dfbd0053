#!/usr/bin/env python3
"""Files of coreprobe audio-write-wav against soxi and python's wave module."""
import os
import random
import subprocess
import sys
import tempfile
import wave

probe = sys.argv[1]
failures = []
rng = random.Random(7)


def soxi(option, path):
    out = subprocess.run(['soxi', option, path], check=True, capture_output=True, timeout=30).stdout
    return int(out.decode().strip())


with tempfile.TemporaryDirectory() as work:
    for channels, bits, rate, frames in [(1, 16, 8000, 1), (2, 16, 44100, 3001), (1, 8, 22050, 777), (2, 8, 11025, 0)]:
        path = os.path.join(work, 'w%d_%d_%d.wav' % (channels, bits, rate))
        data = bytes(rng.randrange(256) for _ in range(frames * channels * bits // 8))
        subprocess.run([probe, 'audio-write-wav', path, str(channels), str(bits), str(rate)], input=data,
                       check=True, timeout=30)
        name = os.path.basename(path)
        got = (soxi('-c', path), soxi('-r', path), soxi('-b', path), soxi('-s', path))
        if got != (channels, rate, bits, frames):
            failures.append('%s: soxi says %r' % (name, got))
        with wave.open(path, 'rb') as w:
            got = (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())
            if got != (channels, bits // 8, rate, frames):
                failures.append('%s: wave says %r' % (name, got))
            if w.readframes(frames) != data:
                failures.append('%s: data differs' % name)

for f in failures:
    print(f)
print('%d passed, %d failed' % (1 if not failures else 0, 1 if failures else 0))
sys.exit(1 if failures else 0)
