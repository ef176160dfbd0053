#!/usr/bin/env python3
"""Predicts a particle system's choices with tools outside the engine.

  particle_random_check.py random observed.txt
    "kill i j ..." and "frames f g ...": after srand(7) the C library's rand()
    picks each reused emission (rand() % 3, one call per update once full), and
    each frame (rand() % 16, one call at birth and one per update).
  particle_random_check.py launches observed.txt
    "rate dt n1 n2 ...": emissions launched per update by a counter kept in
    single precision, capped at the limit of 10000.

Prints "ok <lines>" or the first difference, exiting 1.
"""
import ctypes
import sys

import numpy


def random_lines(lines):
    libc = ctypes.CDLL("libc.so.6")
    problems = []
    for line in lines:
        kind, *values = line.split()
        observed = [int(v) for v in values]
        libc.srand(7)
        if kind == "kill":
            expected = [libc.rand() % 3 for _ in observed]
        else:
            libc.rand()  # the frame drawn at birth, replaced in the same update
            expected = [libc.rand() % 16 for _ in observed]
        if expected != observed:
            problems.append(f"{kind}: expected {expected}, got {observed}")
    return problems


def launch_lines(lines):
    f32 = numpy.float32
    problems = []
    for line in lines:
        rate, dt, *values = line.split()
        rate, dt = f32(rate), f32(dt)
        counter = f32(0)
        expected = []
        for _ in values:
            counter = min(f32(counter + f32(rate * dt)), f32(10000))
            launched = 0
            while counter >= f32(1):
                counter = f32(counter - f32(1))
                launched += 1
            expected.append(launched)
        observed = [int(v) for v in values]
        if expected != observed:
            problems.append(f"rate {rate} dt {dt}: expected {expected}, got {observed}")
    return problems


def main():
    mode, path = sys.argv[1], sys.argv[2]
    with open(path) as f:
        lines = [l for l in f.read().split("\n") if l.strip()]
    problems = random_lines(lines) if mode == "random" else launch_lines(lines)
    if problems:
        print("\n".join(problems))
        sys.exit(1)
    print(f"ok {len(lines)}")


if __name__ == "__main__":
    main()
