/*
 * Finite test, zero-safe normalization and text form for four-component vectors. setPlane stores a
 * plane as (normal, -dot(normal, point)), so dot(normal, x) + w is zero for every x on it.
 */
#include <math/float4.h>
#include "MathOps.h"

namespace math {

bool float4::finite() const { return isFinite(x) && isFinite(y) && isFinite(z) && isFinite(w); }

void float4::setPlane(const float3& normal, const float3& point) { *this = float4(normal, -dot(normal, point)); }

float4 normalize0(const float4& v)
{
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
    return v * (len >= FLT_MIN ? 1.f / len : 0.f);
}

lang::String toString(const float4& v) { return formatText("(%g, %g, %g, %g)", v.x, v.y, v.z, v.w); }

} // namespace math
