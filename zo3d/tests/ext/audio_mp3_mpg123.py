#!/usr/bin/env python3
"""MP3 clips against mpg123: a whole decode is byte-identical; loops back
to the start and instances read in turns stay within one step of it; input
without an audio frame fails with the header message and does not hang."""
import array
import os
import subprocess
import sys
import tempfile

probe = sys.argv[1]
failures = []


def run(*args):
    return subprocess.run(list(args), check=True, capture_output=True, timeout=60).stdout


def within_one(name, reference, got):
    """Same length, every sample within +-1, at most 0.1 % of them different."""
    if len(got) != len(reference):
        failures.append('%s: %d bytes, expected %d' % (name, len(got), len(reference)))
        return
    ref, out = array.array('h', reference), array.array('h', got)
    diffs = [abs(a - b) for a, b in zip(ref, out)]
    changed = sum(1 for d in diffs if d)
    if max(diffs) > 1 or changed * 1000 > len(ref):
        failures.append('%s: max difference %d, %d of %d samples differ' % (name, max(diffs), changed, len(ref)))


with tempfile.TemporaryDirectory() as work:
    os.chdir(work)
    run('sox', '-n', '-r', '22050', '-c', '1', '-b', '16', 'mono.wav', 'synth', '1', 'sine', '300-2000')
    run('sox', '-n', '-r', '44100', '-c', '2', '-b', '16', 'stereo.wav', 'synth', '1.5', 'sine', '300', 'sine', '520')
    run('lame', '--quiet', '-b', '64', 'mono.wav', 'mono.mp3')
    run('lame', '--quiet', '-m', 'j', '-b', '128', '--tt', 'x', '--add-id3v2', 'stereo.wav', 'stereo.mp3')

    for name in ('mono.mp3', 'stereo.mp3'):
        reference = run('mpg123', '-q', '-s', name)
        if run(probe, 'audio-decode', name, '-piece', '4096') != reference:
            failures.append(name + ': whole decode differs from mpg123 -s')
        n = len(reference)
        passes = run(probe, 'audio-decode', name, '-passes', '3')
        for p in (1, 2):
            within_one('%s pass %d' % (name, p + 1), reference, passes[p * n:(p + 1) * n])
        for count in (2, 3):
            turns = run(probe, 'audio-decode', name, '-instances', str(count), '-piece', '3000')
            for i in range(count):
                within_one('%s instance %d of %d' % (name, i, count), reference, turns[i * n:(i + 1) * n])

    open('empty.mp3', 'wb').close()
    open('zeros.mp3', 'wb').write(bytes(10240))
    open('cut.mp3', 'wb').write(open('stereo.mp3', 'rb').read()[:300])
    for name in ('empty.mp3', 'zeros.mp3', 'cut.mp3'):
        done = subprocess.run([probe, 'audio-info', name], capture_output=True, timeout=20)
        if (done.returncode, done.stderr.decode().strip()) != (1, 'Failed to read MP3 header while reading ' + name):
            failures.append('%s: %d %s' % (name, done.returncode, done.stderr.decode()))

for f in failures:
    print(f)
print('%d passed, %d failed' % (1 if not failures else 0, 1 if failures else 0))
sys.exit(1 if failures else 0)
