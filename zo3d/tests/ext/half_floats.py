#!/usr/bin/env python3
"""Writes the half-precision reference tables that the surface format tests read
(committed in ../data).

half_read.txt: for each of the 65536 half bit patterns in order, the float32 bits
of its value as 8 hex digits, or "nan" (struct does not keep NaN payloads).

half_write.txt: "<float32 bits> <half bits>" rows from struct's 'e' packing, for
values that are not ties (struct rounds ties to even, the engine away from zero)
and not below 2^-25 in magnitude (the engine gives +0 there). struct refuses to
round to infinity, so overflow rows carry the IEEE 754 result, signed infinity.

Usage: python3 half_floats.py ../data
"""

import math
import os
import random
import struct
import sys
from fractions import Fraction

HALF_MAX_EXP = 15
HALF_MIN_NORMAL_EXP = -14


def f32_bits(v):
    return struct.unpack('<I', struct.pack('<f', v))[0]


def f32(bits):
    return struct.unpack('<f', struct.pack('<I', bits))[0]


def is_tie(v):
    """True when v lies exactly half way between two adjacent halves."""
    x = abs(Fraction(v))
    exp = max(math.floor(math.log2(x)), HALF_MIN_NORMAL_EXP) if x else HALF_MIN_NORMAL_EXP
    units = x / Fraction(2) ** (exp - 10)
    return units - math.floor(units) == Fraction(1, 2)


def pack_half(v):
    try:
        return struct.unpack('<H', struct.pack('<e', v))[0]
    except OverflowError:
        return 0xFC00 if v < 0 else 0x7C00


def read_rows():
    for h in range(0x10000):
        v = struct.unpack('<e', struct.pack('<H', h))[0]
        yield 'nan' if math.isnan(v) else '%08x' % f32_bits(v)


def write_inputs():
    fixed = [1.0, -1.0, 0.1, -2.5, 3.14159, 1000.3, 65504.0, 65519.0, -65519.0, 65520.0, -70000.0, 1e10,
             6.1e-5, 6.097555e-5, 2.0 ** -14, 2.0 ** -24, 1e-6, -3e-7, 5e-8, 3.1e-8, 1.9998, 2047.9,
             float('inf'), float('-inf'), float('nan'), -float('nan'), f32(0x7F7FFFFF)]
    values = [f32(f32_bits(v)) for v in fixed]
    rng = random.Random(7)
    while len(values) < 2000:
        exp = rng.randint(-30, 17)
        v = rng.choice((-1, 1)) * rng.uniform(1.0, 2.0) * 2.0 ** exp
        values.append(f32(f32_bits(v)))
    for v in values:
        if math.isfinite(v) and (abs(v) < 2.0 ** -25 or (abs(v) == 2.0 ** -25) or is_tie(v)):
            continue
        yield f32_bits(v), pack_half(v)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else '.'
    with open(os.path.join(out, 'half_read.txt'), 'w') as f:
        f.write('\n'.join(read_rows()) + '\n')
    with open(os.path.join(out, 'half_write.txt'), 'w') as f:
        f.writelines('%08x %04x\n' % row for row in write_inputs())


if __name__ == '__main__':
    main()
