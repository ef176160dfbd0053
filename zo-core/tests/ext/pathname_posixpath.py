#!/usr/bin/env python3
"""Normalised paths against posixpath.normpath, on relative paths with single
'/' separators, whole '.' and '..' components, no '..' above the start and a
plain name at the end: the paths on which both must agree."""
import posixpath
import random
import subprocess
import sys

probe = sys.argv[1]
rng = random.Random(4)
names = ['a', 'bb', 'c.txt', 'd.tar.gz', '.hidden', 'x..y', 'e.']


def generate():
    parts = []
    depth = 0
    for _ in range(rng.randint(0, 7)):
        kind = rng.random()
        if kind < 0.2:
            parts.append('.')
        elif kind < 0.4 and depth > 0:
            parts.append('..')
            depth -= 1
        else:
            parts.append(rng.choice(names))
            depth += 1
    parts.append(rng.choice(names))
    return '/'.join(parts)


paths = [generate() for _ in range(2000)]
ours = subprocess.run([probe, 'pathname'] + paths, check=True, capture_output=True, text=True).stdout.split('\n')
failures = 0
for path, got in zip(paths, ours):
    if got != posixpath.normpath(path):
        print(f'{path!r}: ours {got!r}, posixpath {posixpath.normpath(path)!r}')
        failures += 1
sys.exit(1 if failures else 0)
