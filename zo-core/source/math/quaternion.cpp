/*
 * Quaternion arithmetic stored as (x, y, z, w) with w as the scalar part: conversion from an axis
 * and angle or a rotation matrix, the Hamilton product, inverse, normalization, and interpolation
 * through slerp, squad, log, exp and pow. squad is built from three slerps. log produces a pure
 * quaternion that pow scales and maps back, so the pair gives fractional rotations.
 */
#include <math/quaternion.h>
#include <math/float3x3.h>
#include "MathOps.h"
#include <algorithm>

namespace math {

quaternion::quaternion(const float3& axis, float angle)
{
    // The half-angle is negated, so for a unit axis float3x3 of this quaternion equals
    // float3x3(axis, -angle). The axis is not normalized here.
    const float s = std::sin(-angle * .5f);
    *this = quaternion(axis.x * s, axis.y * s, axis.z * s, std::cos(-angle * .5f));
}

// With a positive trace, w is taken from the trace. Example: the identity has trace 3, so r = 2, w
// = 1, and x, y, z are 0.
quaternion::quaternion(const float3x3& m)
{
    const float trace = m.m[0][0] + m.m[1][1] + m.m[2][2];
    if (trace > 0.f) {
        const float r = std::sqrt(trace + 1.f);
        const float k = .5f / r;
        *this = quaternion((m.m[2][1] - m.m[1][2]) * k, (m.m[0][2] - m.m[2][0]) * k,
                           (m.m[1][0] - m.m[0][1]) * k, r * .5f);
        return;
    }
    // Build from the largest diagonal element; ties keep the lower index.
    int i = m.m[1][1] > m.m[0][0] ? 1 : 0;
    // i is the largest diagonal entry, and j, k are its cyclic successors (i = 2 gives j = 0, k =
    // 1). Building from the largest entry keeps r away from small values.
    if (m.m[2][2] > m.m[i][i])
        i = 2;
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    const float r = std::sqrt(m.m[i][i] - m.m[j][j] - m.m[k][k] + 1.f);
    const float f = .5f / r;
    float v[3];
    v[i] = r * .5f;
    v[j] = (m.m[j][i] + m.m[i][j]) * f;
    v[k] = (m.m[k][i] + m.m[i][k]) * f;
    *this = quaternion(v[0], v[1], v[2], (m.m[k][j] - m.m[j][k]) * f);
}

quaternion quaternion::operator*(const quaternion& b) const
{
    const float3 av(x, y, z);
    const float3 bv(b.x, b.y, b.z);
    const float3 v = bv * w + av * b.w + cross(av, bv);
    return quaternion(v.x, v.y, v.z, w * b.w - dot(av, bv));
}

// Negates the vector part and divides by the length; for a unit quaternion this is the conjugate,
// which is its inverse.
quaternion quaternion::inverse() const
{
    const float len = std::sqrt(x * x + y * y + z * z + w * w);
    return quaternion(-x / len, -y / len, -z / len, w / len);
}

quaternion quaternion::normalize() const
{
    const float len = std::sqrt(x * x + y * y + z * z + w * w);
    return quaternion(x / len, y / len, z / len, w / len);
}

quaternion quaternion::slerp(float t, const quaternion& q) const
{
    // Clamping keeps acos defined when rounding pushes the dot product just outside [-1, 1]. A
    // negative dot product is used as it is.
    const float d = std::min(std::max(x * q.x + y * q.y + z * q.z + w * q.w, -1.f), 1.f);
    const float angle = std::acos(d);
    const float s = std::sin(angle);
    // When the angle is near 0 or pi, sin is too small to divide by, so this quaternion is
    // returned unchanged.
    if (s < FLT_MIN)
        return *this;
    const float a = std::sin((1.f - t) * angle) / s;
    const float b = std::sin(t * angle) / s;
    return quaternion(x * a + q.x * b, y * a + q.y * b, z * a + q.z * b, w * a + q.w * b);
}

// The weight 2t(1 - t) is zero at t = 0 and t = 1, so the curve starts at this quaternion and ends
// at c. At t = 0.5 it moves halfway toward the slerp of a and b.
quaternion quaternion::squad(float t, const quaternion& a, const quaternion& b, const quaternion& c) const
{
    return slerp(t, c).slerp(2.f * t * (1.f - t), a.slerp(t, b));
}

// For (v sin th, cos th) this returns (v th, 0). When w is at plus or minus 1, or sin th is near
// zero, k stays 1 and the vector part is kept as it is.
quaternion quaternion::log() const
{
    float k = 1.f;
    if (w > -1.f && w < 1.f) {
        const float angle = std::acos(w);
        const float s = std::sin(angle);
        if (std::fabs(s) > FLT_MIN)
            k = angle / s;
    }
    return quaternion(x * k, y * k, z * k, 0.f);
}

quaternion quaternion::exp() const { return pow(1.f); }

// Computes the exponential of t times the pure quaternion (x, y, z, 0) and never reads w. Example:
// log of (0, 0, sin th, cos th) is (0, 0, th, 0), and pow(t) of that is (0, 0, sin t th, cos t
// th).
quaternion quaternion::pow(float t) const
{
    const float h = std::sqrt(x * x + y * y + z * z);
    const float k = h > FLT_MIN ? std::sin(t * h) / h : 1.f;
    return quaternion(x * k, y * k, z * k, std::cos(t * h));
}

} // namespace math
