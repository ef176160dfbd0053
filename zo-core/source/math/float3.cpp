/*
 * Finite test, axis-angle rotation and zero-safe normalization for three-component vectors, each
 * guarding against a near-zero length.
 */
#include <math/float3.h>
#include <math/float3x3.h>
#include "MathOps.h"

namespace math {

bool float3::finite() const { return isFinite(x) && isFinite(y) && isFinite(z); }

float3 float3::rotate(const float3& axis, float angle) const
{
    // float3x3(axis, angle) divides by the axis length, so a near-zero axis returns the vector
    // unchanged instead.
    if (length(axis) < FLT_MIN)
        return *this;
    return float3x3(axis, angle) * *this;
}

float3 normalize0(const float3& v)
{
    const float len = length(v);
    return v * (len >= FLT_MIN ? 1.f / len : 0.f);
}

lang::String toString(const float3& v) { return formatText("(%g, %g, %g)", v.x, v.y, v.z); }

} // namespace math
