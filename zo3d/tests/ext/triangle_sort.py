#!/usr/bin/env python3
"""Writes the triangle sort reference that the triangle sort tests read
(committed in ../data/triangle_sort.txt).

Triangles with integer corners, a camera point and a world transform (scale and
translation, exact in binary). Each triangle's centre is the corner sum times
0.33333334 moved by the world transform; its distance is the squared length of
(centre - (point, 1)) over four components. Triangles whose distances come
closer than one part in 10^4 are dropped, so float rounding cannot swap them.

Lines: the point; the 16 world floats row by row; the triangle count; one line
of 9 corner coordinates per triangle; the back-to-front order,
sorted(range(t), key=distance, reverse=True).

Usage: python3 triangle_sort.py ../data
"""

import os
import random
import sys

THIRD = 0.33333334
TRIANGLES = 40
SCALE = 2.0
TRANSLATION = (1.0, -3.0, 0.5)
POINT = (7.0, -11.0, 25.0)


def distance(tri):
    c = [sum(tri[3 * k + a] for k in range(3)) * THIRD for a in range(3)]
    q = [c[a] * SCALE + TRANSLATION[a] for a in range(3)]
    return sum((q[a] - POINT[a]) ** 2 for a in range(3))  # w: 1 - 1


def main(folder):
    rng = random.Random(16)
    tris, dists = [], []
    while len(tris) < TRIANGLES:
        tri = [rng.randint(-100, 100) for _ in range(9)]
        d = distance(tri)
        if all(abs(d - e) > 1e-4 * max(d, e) for e in dists):
            tris.append(tri)
            dists.append(d)
    order = sorted(range(len(tris)), key=lambda t: dists[t], reverse=True)
    world = [SCALE, 0, 0, TRANSLATION[0], 0, SCALE, 0, TRANSLATION[1], 0, 0, SCALE, TRANSLATION[2], 0, 0, 0, 1]
    with open(os.path.join(folder, 'triangle_sort.txt'), 'w') as f:
        f.write(' '.join('%g' % v for v in POINT) + '\n')
        f.write(' '.join('%g' % v for v in world) + '\n')
        f.write('%d\n' % len(tris))
        for tri in tris:
            f.write(' '.join(str(v) for v in tri) + '\n')
        f.write(' '.join(str(t) for t in order) + '\n')


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else '.')
