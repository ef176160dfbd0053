/*
 * Finite test, zero-safe normalization and text form for two-component vectors; a length below
 * FLT_MIN gives the zero vector.
 */
#include <math/float2.h>
#include "MathOps.h"

namespace math {

bool float2::finite() const { return isFinite(x) && isFinite(y); }

float2 normalize0(const float2& v)
{
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    return v * (len >= FLT_MIN ? 1.f / len : 0.f);
}

lang::String toString(const float2& v) { return formatText("(%g, %g)", v.x, v.y); }

} // namespace math
