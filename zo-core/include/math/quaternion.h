#ifndef MATH_QUATERNION_H
#define MATH_QUATERNION_H

#include <math/float3.h>

namespace math {

class float3x3;

/** Rotation quaternion (x, y, z, w): vector part first, scalar last. */
class quaternion {
public:
    float x, y, z, w;

    quaternion() = default;
    constexpr quaternion(float x0, float y0, float z0, float w0) : x(x0), y(y0), z(z0), w(w0) {}
    /**
     * (axis sin(-angle/2), cos(-angle/2)): the rotation by -angle, opposite
     * to float3x3(axis, angle). The axis is not normalised.
     */
    quaternion(const float3& axis, float angle);
    explicit quaternion(const float3x3& m);

    quaternion operator+(const quaternion& o) const { return quaternion(x + o.x, y + o.y, z + o.z, w + o.w); }
    /** Hamilton product: float3x3(a * b) = float3x3(a) * float3x3(b). */
    quaternion operator*(const quaternion& b) const;

    quaternion conjugate() const { return quaternion(-x, -y, -z, w); }
    /** The conjugate divided by the length (not its square). */
    quaternion inverse() const;
    quaternion normalize() const;

    /**
     * From this (t = 0) to q (t = 1) along the arc their dot product gives:
     * no sign flip, so a negative dot product takes the longer way.
     */
    quaternion slerp(float t, const quaternion& q) const;
    /** slerp(slerp(this, c, t), slerp(a, b, t), 2t(1 - t)). */
    quaternion squad(float t, const quaternion& a, const quaternion& b, const quaternion& c) const;

    quaternion log() const;
    quaternion exp() const;
    /** exp(t * this) for a quaternion holding a logarithm: w is not read. */
    quaternion pow(float t) const;
};

static_assert(sizeof(quaternion) == 16, "quaternion must be four packed floats");
static_assert(std::is_standard_layout<quaternion>::value && std::is_trivially_copyable<quaternion>::value,
              "quaternion is uploaded as raw floats");

} // namespace math

#endif
