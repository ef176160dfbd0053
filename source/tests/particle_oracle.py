#!/usr/bin/env python3
"""A particle burst into the level list, computed independently: glibc's rand()
after srand(1) through ctypes, each draw r * 2^-31 as a float kept below 1, and
single-precision arithmetic step by step. Prints "px py vx vy" per particle.

usage: particle_oracle.py [--menu] [--animated] count x y width height angle
                          limitMin limitMax minAngleEmitter maxAngleEmitter
                          minVel maxVel emitAreaScaleX emitAreaScaleY
--menu: into the menu list, which draws no layer;
--animated: a type animated by its life, which draws no sprite.
"""
import ctypes
import math
import struct
import sys


def f32(value):
    return struct.unpack('f', struct.pack('f', value))[0]


BELOW_ONE = f32(1.0 - 2.0 ** -24)
libc = ctypes.CDLL('libc.so.6')
libc.srand(1)


def draw():
    r = f32(libc.rand() * 2.0 ** -31)
    return r if r < 1.0 else BELOW_ONE


def between(low, high):
    return f32(low + f32(f32(high - low) * draw()))


def main(args):
    menu = '--menu' in args
    animated = '--animated' in args
    args = [a for a in args if not a.startswith('--')]
    (count, x, y, width, height, angle, limit_min, limit_max, min_emitter, max_emitter, min_vel, max_vel,
     scale_x, scale_y) = [f32(float(a)) for a in args]
    degrees = f32(0.017453292)
    min_emitter, max_emitter = f32(min_emitter * degrees), f32(max_emitter * degrees)
    cos_a, sin_a = f32(math.cos(angle)), f32(math.sin(angle))
    k = 0
    while count > k:
        k += 1
        if not menu:
            draw()  # the layer
        ex = f32(f32(f32(draw() - 0.5) * width) * scale_x)
        ey = f32(f32(f32(draw() - 0.5) * height) * scale_y)
        px = f32(f32(x + f32(ex * cos_a)) - f32(ey * sin_a))
        py = f32(f32(y + f32(ex * sin_a)) + f32(ey * cos_a))
        if px > limit_max or px < limit_min:
            continue
        e = between(min_emitter, max_emitter)
        v = between(min_vel, max_vel)
        for _ in range(4):  # angle, angular velocity, begin and end scale
            draw()
        if not animated:
            draw()  # the sprite
        print('%.9g %.9g %.9g %.9g' % (px, py, f32(v * f32(math.cos(e))), f32(v * f32(math.sin(e)))))


if __name__ == '__main__':
    main(sys.argv[1:])
