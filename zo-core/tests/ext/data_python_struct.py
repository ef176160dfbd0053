#!/usr/bin/env python3
"""Big-endian data against python's struct, both ways."""
import os
import struct
import subprocess
import sys
import tempfile

probe = sys.argv[1]
types = '?Bbhifd'
values = (True, 254, -2, -2, -5, 1.0, 1.0)
extra = [('?Bbhifd', (False, 0, 127, 32767, 2147483647, -0.15625, 6.02214076e23)),
         ('hid', (-32768, -2147483648, -1e-300))]

with tempfile.TemporaryDirectory() as work:
    for fmt, vals in [(types, values)] + extra:
        path = os.path.join(work, 'py.bin')
        with open(path, 'wb') as f:
            f.write(struct.pack('>' + fmt, *vals))
        lines = subprocess.run([probe, 'data-read', path, fmt], check=True, capture_output=True, text=True).stdout.split()
        got = [float(x) if t in 'fd' else int(x) for t, x in zip(fmt, lines)]
        assert got == [float(v) if t in 'fd' else int(v) for t, v in zip(fmt, vals)], (fmt, got, vals)

        ours = os.path.join(work, 'ours.bin')
        subprocess.run([probe, 'data-write', ours, fmt] + [str(int(v)) if t == '?' else repr(v) for t, v in zip(fmt, vals)], check=True)
        with open(ours, 'rb') as f:
            data = f.read()
        assert data == struct.pack('>' + fmt, *vals), (fmt, data)
print('ok')
