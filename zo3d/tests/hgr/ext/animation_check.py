#!/usr/bin/env python3
"""Checks dumped animation samples against SciPy and NumPy.

Each line of the dump is one case:
  slerp  q1(4) q2(4) u  result(4)     scipy Slerp between two keys equals the rotation
  hermite p0(3) p1(3) p2(3) p3(3) u result(3)
                                      CubicHermiteSpline with Catmull-Rom tangents
  interp STOP|WRAP n t_0 x_0 y_0 z_0 ... time result(3)
                                      numpy.interp, with numpy.fmod wrapping unless STOP
Prints "ok <cases>" or the failing cases, exiting 1.
"""
import sys

import numpy as np
from scipy.interpolate import CubicHermiteSpline
from scipy.spatial.transform import Rotation, Slerp


def same_rotation(a, b):
    """q and -q are one rotation."""
    return abs(abs(float(np.dot(a / np.linalg.norm(a), b / np.linalg.norm(b)))) - 1.0)


def check_slerp(v):
    q1, q2, u, got = np.array(v[0:4]), np.array(v[4:8]), v[8], np.array(v[9:13])
    if np.dot(q1, q2) < 0:
        q2 = -q2
    want = Slerp([0, 1], Rotation.from_quat([q1, q2]))([u]).as_quat()[0]
    return same_rotation(want, got) <= 1e-6


def check_hermite(v):
    p = [np.array(v[3 * i:3 * i + 3]) for i in range(4)]
    u, got = v[12], np.array(v[13:16])
    spline = CubicHermiteSpline(x=[0, 1], y=[p[1], p[2]], dydx=[(p[2] - p[0]) / 2, (p[3] - p[1]) / 2])
    want = spline(u)
    return np.allclose(got, want, rtol=1e-5, atol=1e-5)


def check_interp(mode, v):
    n = int(v[0])
    keys = np.array(v[1:1 + 4 * n]).reshape(n, 4)
    time, got = v[1 + 4 * n], np.array(v[2 + 4 * n:5 + 4 * n])
    t = keys[:, 0]
    last = t[-1]
    if time >= last:
        time = last if mode == "STOP" else float(np.fmod(np.float32(time), np.float32(last)))
    want = np.array([np.interp(time, t, keys[:, c]) for c in (1, 2, 3)])
    return np.allclose(got, want, rtol=1e-4, atol=1e-4)


def main():
    failures = []
    cases = 0
    with open(sys.argv[1]) as dump:
        for line in dump:
            words = line.split()
            if not words:
                continue
            cases += 1
            kind = words[0]
            if kind == "interp":
                ok = check_interp(words[1], [float(w) for w in words[2:]])
            else:
                values = [float(w) for w in words[1:]]
                ok = check_slerp(values) if kind == "slerp" else check_hermite(values)
            if not ok:
                failures.append(line.strip())
    if failures or cases == 0:
        print("\n".join(failures) or "no cases")
        sys.exit(1)
    print("ok", cases)


if __name__ == "__main__":
    main()
