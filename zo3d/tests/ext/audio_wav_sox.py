#!/usr/bin/env python3
"""WAV clips against sox: header fields against soxi, PCM against sox's raw
output, the exact message for every non-PCM encoding sox writes, and the
size of a file sox wrote to a pipe."""
import os
import struct
import subprocess
import sys
import tempfile

probe = sys.argv[1]
failures = []


def run(*args, **kw):
    return subprocess.run(list(args), check=True, capture_output=True, timeout=60, **kw).stdout


def info(path):
    out = run(probe, 'audio-info', path).decode().split()
    return {k: int(v) for k, v in zip(out[::2], out[1::2])}


def soxi(option, path):
    return int(run('soxi', option, path).decode().strip())


def check(name, got, expected):
    if got != expected:
        failures.append('%s: got %r, expected %r' % (name, got, expected))


def with_list_chunk(src, dst):
    """Copies a canonical 44-byte-header WAV with a LIST chunk between fmt and data."""
    data = open(src, 'rb').read()
    body = b'INFOICMT' + struct.pack('<I', 9) + b'a comment\0'
    listing = b'LIST' + struct.pack('<I', len(body)) + body
    out = data[:36] + listing + data[36:]
    open(dst, 'wb').write(b'RIFF' + struct.pack('<I', len(out) - 8) + out[8:])


with tempfile.TemporaryDirectory() as work:
    os.chdir(work)
    made = [('mono16.wav', ['-r', '22050', '-c', '1', '-b', '16'], 'signed', '16'),
            ('stereo16.wav', ['-r', '44100', '-c', '2', '-b', '16'], 'signed', '16'),
            ('mono8.wav', ['-r', '8000', '-c', '1', '-b', '8'], 'unsigned', '8')]
    for name, options, encoding, bits in made:
        run('sox', '-n', *options, name, 'synth', '0.3', 'sine', '300-900', 'sine', '440')
    with_list_chunk('mono16.wav', 'list16.wav')
    made.append(('list16.wav', [], 'signed', '16'))

    for name, _, encoding, bits in made:
        fields = info(name)
        check(name + ' channels', fields['channels'], soxi('-c', name))
        check(name + ' rate', fields['rate'], soxi('-r', name))
        check(name + ' bits', fields['bits'], soxi('-b', name))
        check(name + ' dataSize', fields['dataSize'], soxi('-s', name) * fields['blockAlign'])
        run('sox', name, '-t', 'raw', '-e', encoding, '-b', bits, name + '.raw')
        check(name + ' data', run(probe, 'audio-decode', name) == open(name + '.raw', 'rb').read(), True)

    variants = [(['-b', '24'], 0xfffe), (['-b', '32'], 0xfffe), (['-c', '4', '-b', '16'], 0xfffe),
                (['-e', 'float'], 0x3), (['-e', 'u-law'], 0x7), (['-e', 'a-law'], 0x6),
                (['-e', 'ima-adpcm'], 0x11), (['-e', 'ms-adpcm'], 0x2)]
    for options, tag in variants:
        run('sox', '-n', '-r', '8000', *options, 'v.wav', 'synth', '0.1', 'sine', '300')
        done = subprocess.run([probe, 'audio-info', 'v.wav'], capture_output=True, timeout=60)
        check(' '.join(options), (done.returncode, done.stderr.decode().strip()),
              (1, 'WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x%x' % tag))

    piped = run('sox', '-n', '-r', '8000', '-b', '16', '-t', 'wav', '-', 'synth', '0.2', 'sine', '300')
    open('pipe.wav', 'wb').write(piped)
    check('pipe data size field', struct.unpack('<I', piped[40:44])[0], 0x7FFFF000)
    check('pipe dataSize', info('pipe.wav')['dataSize'], len(piped) - 44)

for f in failures:
    print(f)
print('%d passed, %d failed' % (1 if not failures else 0, 1 if failures else 0))
sys.exit(1 if failures else 0)
