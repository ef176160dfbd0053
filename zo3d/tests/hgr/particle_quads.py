#!/usr/bin/env python3
"""Works the expected quads of HgrParticleSystemTest's render tables by hand, in
double precision, step by step as the three render paths build them.

  python3 particle_quads.py

prints, per case, the corners K0..K3 (x y z w for the shader and screen-space
paths, x y z as 16-bit integers for the fixed-point path), the texture
coordinates and the colour; the test's tables hold these numbers.

Every case draws one particle of size 2 (size 21 on the fixed-point path) with
colour (1, 0.5, 0.25) and alpha 1, showing frame 1 of a 2 x 2 grid, seen by a
camera at the origin through the projection P below (w = camera z).
"""
import math

FRONT = 1.0  # the camera's default near plane
MIN_VALUE = 1.17549435e-38
P = [[2, 0, 0, 0], [0, 2, 0, 0], [0, 0, 1, -1], [0, 0, 1, 0]]
FLAT = [[2, 0, 0, 0], [0, 2, 0, 0], [0, 0, 1, -1], [0, 0, 0, 0]]  # every w is 0
DEG = 0.017453292


def mul(m, v):
    return [sum(m[i][j] * v[j] for j in range(len(v))) for i in range(len(m))]


def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(len(b))) for j in range(len(b[0]))] for i in range(len(a))]


def transpose(m):
    return [list(r) for r in zip(*m)]


def rot(axis, angle):
    """Right-handed turn about a unit axis."""
    x, y, z = axis
    c, s, t = math.cos(angle), math.sin(angle), 1 - math.cos(angle)
    return [[t * x * x + c, t * x * y - s * z, t * x * z + s * y],
            [t * x * y + s * z, t * y * y + c, t * y * z - s * x],
            [t * x * z - s * y, t * y * z + s * x, t * z * z + c]]


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def normalize0(v):
    n = math.sqrt(dot(v, v))
    return [x / n for x in v] if n > 0 else [0.0] * len(v)


def column(m, c):
    return [m[0][c], m[1][c], m[2][c]]


IDENTITY = rot((0, 0, 1), 0)
ROLL30 = rot((0, 0, 1), 30 * DEG)
ROLL_30 = rot((0, 0, 1), -30 * DEG)
DOWN = [[1, 0, 0], [0, 0, -1], [0, 1, 0]]  # looking along -y, its Y axis along +z

# The fake context turns the projection for a turned screen as the OpenGL 2.0 context does.
TURNS = {0: 0.0, 1: -math.pi / 2, 2: math.pi, 3: math.pi / 2}


def turned(projection, orientation):
    r = rot((0, 0, 1), TURNS[orientation])
    t = [r[0] + [0], r[1] + [0], r[2] + [0], [0, 0, 0, 1]]
    return matmul(t, projection)


def view_angle(camera, worldup):
    """The view angle: 0 for CAMERAUP; for WORLDUP the turn of the world up about the camera's Z."""
    if not worldup:
        return 0.0
    x, y, z = column(camera, 0), column(camera, 1), column(camera, 2)
    up = [0, 1, 0]
    u = normalize0([up[i] - z[i] * dot(z, up) for i in range(3)])
    if dot(u, u) <= MIN_VALUE:
        u = y  # looking straight up or down: the camera's own up
    a = math.acos(max(-1.0, min(1.0, dot(y, u))))
    return -a if dot(x, u) < 0 else a


def sides(s, a):
    if a != 0:
        return [s * math.cos(a), s * math.sin(a)], [-s * math.sin(a), s * math.cos(a)]
    return [s, 0.0], [0.0, s]


def stretched(camera, v, velocity, elasticity, h):
    e = [x * elasticity for x in mul(transpose(camera), velocity)]
    s = [x * h for x in normalize0([-e[1], e[0], 0])]
    return [[v[i] - e[i] + s[i] for i in range(3)], [v[i] + e[i] + s[i] for i in range(3)],
            [v[i] + e[i] - s[i] for i in range(3)], [v[i] - e[i] - s[i] for i in range(3)]]


def screen_quad(path, p, camera=IDENTITY, orientation=0, viewport=(0, 0, 640, 480), projection=P, worldup=False):
    """Corners (x, y, z, w) of the shader path (5) or the screen-space path (0); None: not drawn."""
    v = mul(transpose(camera), p["position"])
    if v[2] < FRONT + 1e-5:
        return None
    h = p["size"] * 0.5
    proj = turned(projection, orientation) if path == 5 else projection
    q = mul(proj, [h, h, v[2], 1])
    if not q[3] > 1e-9:
        return None
    iw = 1 / q[3]
    m = [c * iw for c in mul(proj, v + [1])]
    left, top, right, bottom = viewport
    hw, hh = (right - left) // 2, (bottom - top) // 2
    xs, ys = (hh, hw) if path == 5 and orientation in (1, 3) else (hw, hh)
    cx, cy = (left + right) // 2, (top + bottom) // 2

    def pixels(n):
        return [cx + n[0] * xs, cy - n[1] * ys] if path == 0 else n

    if p.get("elasticity", 0) == 0:
        view = view_angle(camera, worldup)
        # Where y grows upwards (the shader path) the view angle turns the other way, so
        # that a WORLDUP sprite stays upright.
        a = p.get("rotation", 0) * DEG + (view if path == 0 else -view)
        u, w = sides(q[0] * iw * xs, a)
        if path == 5:
            u, w = [u[0] / xs, u[1] / ys], [w[0] / xs, w[1] / ys]
        c = pixels(m[:2])
    else:
        projected = []
        for corner in stretched(camera, v, p["velocity"], p["elasticity"], h):
            if corner[2] < FRONT + 1e-5:
                return None
            k = mul(proj, corner + [1])
            if not k[3] > MIN_VALUE:
                return None
            projected.append(pixels([k[0] / k[3], k[1] / k[3]]))
        p0, p1, p2, _ = projected
        u = [(p2[i] - p1[i]) / 2 for i in range(2)]
        w = [(p1[i] - p0[i]) / 2 for i in range(2)]
        c = [(p0[i] + p2[i]) / 2 for i in range(2)]
    if path == 0:
        w = [-w[0], -w[1]]  # y grows downwards
    k = [[c[i] - u[i] + w[i] for i in range(2)], [c[i] + u[i] + w[i] for i in range(2)],
         [c[i] + u[i] - w[i] for i in range(2)], [c[i] - u[i] - w[i] for i in range(2)]]
    return [kk + [m[2], iw] for kk in k]


def basis_from_z(z):
    """generateOrthonormalBasisFromZ: X from the first of up, x, z, y not along z."""
    for u in ([0, 1, 0], [1, 0, 0], [0, 0, 1], [0, 1, 0]):
        c = [u[1] * z[2] - u[2] * z[1], u[2] * z[0] - u[0] * z[2], u[0] * z[1] - u[1] * z[0]]
        if dot(c, c) >= 1e-10:
            x = normalize0(c)
            y = [z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]]
            return [[x[i], y[i], z[i]] for i in range(3)]


def fixed_quad(p, camera=IDENTITY, worldup=False, normal=None):
    """Corners (x, y, z) of the fixed-point path, truncated to integers; None: not drawn."""
    v = mul(transpose(camera), p["position"])
    if v[2] < FRONT + 1e-5:
        return None
    h = p["size"] * 0.5
    if p.get("elasticity", 0) != 0:
        k = stretched(camera, v, p["velocity"], p["elasticity"], h)
    else:
        view = view_angle(camera, worldup)
        rotation = p.get("rotation", 0) * DEG
        if normal:
            a = rotation + view
            b = basis_from_z(normal)
            if a != 0:
                b = matmul(rot(column(b, 2), a), b)
            r = [x * h for x in mul(transpose(camera), column(b, 0))]
            up = [x * h for x in mul(transpose(camera), column(b, 1))]
        else:
            # Camera space has y upwards: the view angle turns the other way.
            u, w = sides(h, rotation - view)
            r, up = u + [0], w + [0]
        k = [[v[i] - r[i] + up[i] for i in range(3)], [v[i] + r[i] + up[i] for i in range(3)],
             [v[i] + r[i] - up[i] for i in range(3)], [v[i] - r[i] - up[i] for i in range(3)]]
    return [[int(x) for x in corner] for corner in k]  # int() truncates towards zero


def show(name, corners):
    if corners is None:
        print("%-40s none" % name)
        return
    print("%-40s %s" % (name, ", ".join(" ".join("%.6g" % x for x in c) for c in corners)))


def main():
    plain = {"position": [2, 1, 10], "size": 2}
    print("-- shader path (5), viewport 640 x 480")
    show("plain", screen_quad(5, plain))
    show("turned 30 degrees", screen_quad(5, dict(plain, rotation=30)))
    show("WORLDUP, camera rolled 30", screen_quad(5, {"position": mul(ROLL30, [2, 1, 10]), "size": 2},
                                                  ROLL30, worldup=True))
    show("WORLDUP, camera rolled -30", screen_quad(5, {"position": mul(ROLL_30, [2, 1, 10]), "size": 2},
                                                   ROLL_30, worldup=True))
    show("WORLDUP, camera looking down", screen_quad(5, {"position": [2, -10, 1], "size": 2}, DOWN, worldup=True))
    for orientation in (1, 2, 3):
        show("orientation %d" % orientation, screen_quad(5, plain, orientation=orientation))
    # Born at (1.7, 0.6, 10) moving (3, 4, 0): at (2, 1, 10) after the first 0.1 s.
    moving = {"position": [2, 1, 10], "size": 2, "velocity": [3, 4, 0], "elasticity": 0.2}
    show("stretched", screen_quad(5, moving))
    towards = {"position": [2, 1, 10], "size": 2, "velocity": [0, 0, -100], "elasticity": 0.095}
    show("stretched past the near plane", screen_quad(5, towards))
    show("before the near plane", screen_quad(5, {"position": [2, 1, 0.5], "size": 2}))
    show("degenerate w", screen_quad(5, plain, projection=FLAT))
    print("-- screen-space path (0), viewport (10, 20)-(651, 501)")
    viewport = (10, 20, 651, 501)
    show("plain", screen_quad(0, plain, viewport=viewport))
    show("WORLDUP, camera rolled 30", screen_quad(0, {"position": mul(ROLL30, [2, 1, 10]), "size": 2}, ROLL30,
                                                  viewport=viewport, worldup=True))
    show("stretched", screen_quad(0, moving, viewport=viewport))
    print("-- fixed-point path (4)")
    big = {"position": [2.25, 1.25, 50.25], "size": 21}
    show("plain", fixed_quad(big))
    show("WORLDUP, camera rolled 30", fixed_quad(dict(big, position=mul(ROLL30, big["position"])), ROLL30, True))
    show("user normal (0, 1, 0), turned 30, rolled 30",
         fixed_quad(dict(big, position=mul(ROLL30, big["position"]), rotation=30), ROLL30, normal=[0, 1, 0]))
    # Born at (-27.75, -38.75, 50.25) moving (300, 400, 0): at (2.25, 1.25, 50.25) after 0.1 s.
    show("stretched", fixed_quad(dict(big, velocity=[300, 400, 0], elasticity=0.05)))
    # Frame 1 of 2 x 2 from (0.5, 0) with scale 0.5; x 4096 on the fixed-point path.
    print("-- texture coordinates K0..K3: 0.5 0, 1 0, 1 0.5, 0.5 0.5 (2048 0, 4096 0, 4096 2048, 2048 2048)")
    # Colour bytes B G R A: 0.25, 0.5, 1, 1 x 255, truncated.
    print("-- colour 0x%08X" % (255 << 24 | 255 << 16 | int(0.5 * 255) << 8 | int(0.25 * 255)))


if __name__ == "__main__":
    main()
