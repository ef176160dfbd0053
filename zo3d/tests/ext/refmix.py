#!/usr/bin/env python3
"""Reference mixer: mixes a case file (the format coreprobe audio-mix reads)
with single-precision gains and arithmetic shifts.

    refmix.py --mix CASE    write the mix to standard output
    refmix.py COREPROBE     compare coreprobe audio-mix with it on every case
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile


def f32(x):
    """x rounded to single precision, as the C++ float arithmetic does."""
    try:
        return struct.unpack('<f', struct.pack('<f', x))[0]
    except OverflowError:
        return math.copysign(math.inf, x)


def gain(volume, track_volume, scale):
    g = f32(f32(volume * track_volume) * scale)
    if not g > 0:
        return 0
    return int(min(g, 16777216.0))


class Instance:
    def __init__(self, clip, volume, track, loop, paused):
        self.clip, self.volume, self.track, self.loop, self.paused = clip, volume, track, loop, paused
        self.position, self.ended = 0, False

    def read(self, n):
        data = self.clip['pcm']
        got = data[self.position:self.position + max(n, 0)]
        self.position += len(got)
        return got

    def fetch(self, request):
        out, rewound = b'', False
        while len(out) < request:
            got = self.read(request - len(out))
            if not got:
                if not self.loop or rewound:
                    self.ended = True
                    break
                self.position, rewound = 0, True
                continue
            rewound = False
            out += got
            if not self.loop:
                break
        return out


def parse(text):
    case = {'channels': 1, 'mode': '16', 'bytes': 0, 'count': 0, 'clips': {}, 'tracks': [1.0] * 8, 'plays': []}
    for line in text.splitlines():
        words = line.split('#')[0].split()
        if not words:
            continue
        if words[0] == 'output':
            case['channels'], case['mode'] = int(words[1]), words[2]
        elif words[0] == 'buffers':
            case['bytes'], case['count'] = int(words[1]), int(words[2])
        elif words[0] == 'clip':
            channels, bits, values = int(words[2]), int(words[3]), [int(v) for v in words[4:]]
            pcm = struct.pack('<%dh' % len(values), *values) if bits == 16 else bytes(values)
            case['clips'][words[1]] = {'channels': channels, 'pcm': pcm}
        elif words[0] == 'track':
            v = f32(float(words[2]))
            case['tracks'][int(words[1])] = 0.0 if not v > 0 else min(v, 1.0)
        elif words[0] == 'play':
            paused = len(words) > 5 and words[5] == 'paused'
            case['plays'].append(Instance(case['clips'][words[1]], f32(float(words[2])), int(words[3]),
                                          words[4] == 'loop', paused))
    return case


def mix(text):
    case = parse(text)
    nbytes, mode, stereo = case['bytes'], case['mode'], case['channels'] == 2
    samples = nbytes if mode == '8' else nbytes // 2
    request = samples if mode == '8to16' else nbytes
    scale, shift = (4096.0, 12) if mode == '16' else (256.0, 8 if mode == '8' else 0)
    out = b''
    for _ in range(case['count']):
        acc = [0] * samples
        for inst in case['plays']:
            if inst.paused or inst.ended:
                continue
            g = gain(inst.volume, case['tracks'][inst.track], scale)
            spread = stereo and inst.clip['channels'] == 1
            got = inst.fetch(request // 2 if spread else request)
            if g <= 0:
                continue
            if mode == '16':
                values = struct.unpack('<%dh' % (len(got) // 2), got[:len(got) // 2 * 2])
            else:
                values = [b - 128 for b in got]
            for j, s in enumerate(values):
                v = (s * g) >> shift
                if spread:
                    acc[2 * j] += v
                    acc[2 * j + 1] += v
                else:
                    acc[j] += v
        if mode == '8':
            out += bytes(max(-128, min(127, x)) + 128 for x in acc)
        else:
            out += struct.pack('<%dh' % samples, *(max(-32768, min(32767, x)) for x in acc))
    return out


def values(n, rng, bits=16):
    return ' '.join(str(rng.randint(-32768, 32767) if bits == 16 else rng.randint(0, 255)) for _ in range(n))


def random_case(rng):
    mode = rng.choice(['16', '16', '8', '8to16'])
    bits = 16 if mode == '16' else 8
    channels = rng.choice([1, 2])
    frame = channels * (2 if mode != '8' else 1)
    lines = ['output %d %s' % (channels, mode), 'buffers %d %d' % (frame * rng.randint(1, 300), rng.randint(1, 4))]
    clips = rng.randint(1, 4)
    for c in range(clips):
        lines.append('clip c%d %d %d %s' % (c, rng.choice([1, 2]), bits, values(rng.randint(0, 400), rng, bits)))
    for t in range(8):
        lines.append('track %d %s' % (t, rng.choice(['1', '0.5', '0.3', '0', '-1', '2', repr(rng.random())])))
    volumes = ['1', '0.5', '0.001', '0', '-0.5', '3.7', 'nan', '100', '0.35']
    for _ in range(rng.randint(1, 10)):
        lines.append('play c%d %s %d %s%s' % (rng.randrange(clips),
                                             rng.choice(volumes + [repr(rng.random())]), rng.randint(0, 7),
                                             rng.choice(['loop', 'once']), rng.choice(['', '', ' paused'])))
    return '\n'.join(lines) + '\n'


def cases():
    rng = random.Random(20260)
    noise = values(600, rng)
    named = {
        'two instances sum and clamp':
            'output 1 16\nbuffers 8 1\nclip a 1 16 20000 -20000 1000 -1000\nplay a 1 0 once\nplay a 1 1 once\n',
        '0.5 x 0.5 on 1000': 'output 1 16\nbuffers 4 1\nclip a 1 16 1000 -1000\ntrack 0 0.5\nplay a 0.5 0 once\n',
        '0.35 x 0.625 on 32767':
            'output 1 16\nbuffers 4 1\nclip a 1 16 32767 -32767\ntrack 2 0.625\nplay a 0.35 2 once\n',
        '-3 at gain 1024': 'output 1 16\nbuffers 6 1\nclip a 1 16 -3 3 -1\nplay a 0.25 0 once\n',
        'tiny volume ends on time':
            'output 1 16\nbuffers 8 3\nclip a 1 16 1000 1000 1000 1000 1000 1000\nclip b 1 16 7 7 7 7 7 7 7 7 7 7 7 7\n'
            'play a 0.0001 0 once\nplay b 1 1 once\n',
        'mono into stereo over 3 buffers':
            'output 2 16\nbuffers 12 3\nclip m 1 16 1 2 3 4 5 6 7\nclip s 2 16 10 -10 20 -20 30 -30\n'
            'play m 1 0 once\nplay s 1 1 once\n',
        '100-byte loop in 2048 bytes': 'output 2 16\nbuffers 2048 1\nclip l 2 16 %s\nplay l 0.8 0 loop\n' % values(50, rng),
        'clip ending mid-buffer': 'output 1 16\nbuffers 16 2\nclip a 1 16 100 200 300 400 500\nplay a 1 0 once\n',
        '8 tracks with a paused instance':
            'output 2 16\nbuffers 64 2\nclip a 2 16 %s\n' % values(40, rng) +
            ''.join('track %d %s\nplay a %s %d loop%s\n' % (t, 1 - t / 10, 0.9 - t / 20, t, ' paused' if t == 3 else '')
                    for t in range(8)),
        'volume 100 and NaN on noise':
            'output 1 16\nbuffers 1200 1\nclip n 1 16 %s\nplay n 100 0 once\nplay n nan 1 once\n' % noise,
        '8-bit silence, 255 and 0':
            'output 1 8\nbuffers 6 1\nclip s 1 8 128 128 128 128 128 128\nclip h 1 8 255 255 255 0 0 0\n'
            'play s 1 0 once\nplay h 1 1 once\nplay h 1 2 once\n',
        '8 to 16': 'output 2 8to16\nbuffers 32 2\nclip m 1 8 0 255 128 100\nclip s 2 8 %s\n'
                   'play m 1 0 loop\nplay s 0.7 1 once\n' % values(10, rng, 8),
    }
    for i in range(40):
        named['random %d' % i] = random_case(rng)
    return named


def compare(probe):
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, 'case.txt')
        for name, text in cases().items():
            with open(path, 'w') as f:
                f.write(text)
            got = subprocess.run([probe, 'audio-mix', path], check=True, capture_output=True, timeout=60).stdout
            if got != mix(text):
                failed += 1
                print('differs: %s\n%s' % (name, text))
    print('%d passed, %d failed' % (len(cases()) - failed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == '--mix':
        sys.stdout.buffer.write(mix(open(sys.argv[2]).read()))
    elif len(sys.argv) == 2:
        sys.exit(compare(sys.argv[1]))
    else:
        sys.exit(__doc__)
