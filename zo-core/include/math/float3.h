#ifndef MATH_FLOAT3_H
#define MATH_FLOAT3_H

#include <math/float2.h>

namespace math {

/** Three consecutive floats: a position, direction or colour. */
class float3 {
public:
    float x, y, z;

    float3() = default;
    constexpr float3(float x0, float y0, float z0) : x(x0), y(y0), z(z0) {}
    constexpr float3(const float2& v, float z0) : x(v.x), y(v.y), z(z0) {}

    float3 operator+(const float3& o) const { return float3(x + o.x, y + o.y, z + o.z); }
    float3 operator-(const float3& o) const { return float3(x - o.x, y - o.y, z - o.z); }
    float3 operator-() const { return float3(-x, -y, -z); }
    float3 operator*(float s) const { return float3(x * s, y * s, z * s); }

    /** True when no component is NaN or infinite. */
    bool finite() const;

    /**
     * This vector rotated by angle radians about axis (right-handed: positive
     * angles turn counter-clockwise seen from the axis tip). A zero axis
     * leaves the vector unchanged.
     */
    float3 rotate(const float3& axis, float angle) const;

    /** A copy of x and y (a reference would alias an unrelated type). */
    float2 xy() const { return float2(x, y); }
};

float3 normalize0(const float3& v);

/** "(x, y, z)" with %g. */
lang::String toString(const float3& v);

static_assert(sizeof(float3) == 12, "float3 must be three packed floats");
static_assert(std::is_standard_layout<float3>::value && std::is_trivially_copyable<float3>::value,
              "float3 is uploaded as raw floats");

} // namespace math

#endif
