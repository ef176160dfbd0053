"""Recomputes scene-graph results dumped by HgrSceneGraphExtTest with numpy and scipy.

Usage: scenegraph_check.py trees|frustum|lookat|attenuation DUMP
Prints "ok <what was compared>" or the first mismatches.
"""

import sys

import numpy as np
from scipy.spatial.transform import Rotation


def records(path):
    with open(path) as dump:
        for line in dump:
            words = line.split()
            yield words[0], np.array([float(w) for w in words[1:]], dtype=np.float64)


def affine(values):
    """A 3x4 row-major matrix as 4x4."""
    m = np.eye(4)
    m[:3, :] = values.reshape(3, 4)
    return m


def close(a, b, tol=1e-5):
    return np.allclose(a, b, rtol=tol, atol=tol)


def check_trees(path):
    problems, count = [], 0
    worlds = {}
    for _, v in records(path):
        index, parent = int(v[0]), int(v[1])
        local, world, cached = affine(v[2:14]), affine(v[14:26]), affine(v[26:38])
        if index == 0:
            worlds = {}
        expected = worlds[parent] @ local if parent >= 0 else local
        worlds[index] = expected
        for name, actual in (("worldTransform", world), ("cached", cached)):
            if not close(actual, expected):
                problems.append(f"node {index} {name}: {actual[:3].tolist()} != {expected[:3].tolist()}")
        count += 1
    return problems, f"{count} nodes"


def perspective(hfov, front, back, aspect):
    """The math library's perspective matrix, from its written formula."""
    m = np.zeros((4, 4))
    m[0, 0] = abs(1 / np.tan(hfov / 2))
    m[1, 1] = m[0, 0] * aspect
    m[2, 2] = back / (back - front)
    m[2, 3] = -m[2, 2] * front
    m[3, 2] = 1
    return m


def check_frustum(path):
    problems, inside_count, outside_count, skipped = [], 0, 0, 0
    planes = []
    for kind, v in records(path):
        if kind == "view":
            camera = affine(v[:12])
            clip_from_world = perspective(*v[12:16]) @ np.linalg.inv(camera)
            planes = []
        elif kind == "plane":
            planes.append(v)
        else:
            point = v[:3]
            aa, oriented = bool(v[3]), bool(v[4])
            distances = [(p[:3] @ point + p[3]) / np.linalg.norm(p[:3]) for p in planes]
            if min(abs(d) for d in distances) < 1e-4:
                skipped += 1
                continue
            x, y, z, w = clip_from_world @ np.append(point, 1)
            inside = w > 0 and -w <= x <= w and -w <= y <= w and 0 <= z <= w
            by_planes = all(d <= 0 for d in distances)
            if (inside, inside, inside) != (by_planes, aa, oriented):
                problems.append(f"point {point.tolist()}: clip {inside}, planes {by_planes}, "
                                f"testAABox {aa}, testOBox {oriented}")
            inside_count += inside
            outside_count += not inside
    if inside_count < 1000 or outside_count < 1000:
        problems.append(f"too few points on a side: {inside_count} inside, {outside_count} outside")
    return problems, f"{inside_count} inside, {outside_count} outside, {skipped} near a plane"


def check_lookat(path):
    problems, count = [], 0
    for _, v in records(path):
        eye, target, world = v[:3], v[3:6], affine(v[6:18])
        r = world[:3, :3]
        aim = (target - eye) / np.linalg.norm(target - eye)
        checks = {
            "determinant": close(np.linalg.det(r), 1),
            "rotation": close(Rotation.from_matrix(r).as_matrix(), r),
            "z towards the target": close(r @ [0, 0, 1], aim),
            "position": close(world[:3, 3], eye),
        }
        problems += [f"aim {count} {name}: {world[:3].tolist()}" for name, good in checks.items() if not good]
        count += 1
    return problems, f"{count} aims"


def smooth(t):
    return t * t * (3 - 2 * t)


def distance_atten(start, end, d):
    if end >= 1e9:
        return 1.0
    if d >= end:
        return 0.0
    return smooth((end - d) / (end - start)) if d > start else 1.0


def shape_atten(inner, outer, c):
    if c < outer:
        return 0.0
    return smooth((c - outer) / (inner - outer)) if c < inner else 1.0


def check_attenuation(path):
    problems, count = [], 0
    for kind, v in records(path):
        form = distance_atten if kind == "distance" else shape_atten
        expected = form(*v[:3])
        if not close(v[3], expected):
            problems.append(f"{kind} {v[:3].tolist()}: {v[3]} != {expected}")
        count += 1
    return problems, f"{count} values"


def main():
    kind, path = sys.argv[1], sys.argv[2]
    problems, summary = globals()["check_" + kind](path)
    if problems:
        print("\n".join(problems[:10]))
    else:
        print("ok " + summary)


if __name__ == "__main__":
    main()
