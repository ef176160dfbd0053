#ifndef MATH_FLOAT4_H
#define MATH_FLOAT4_H

#include <math/float3.h>

namespace math {

/**
 * Four consecutive floats: a homogeneous point, a colour, or a plane
 * (nx, ny, nz, d) holding the points p with n.p + d = 0.
 */
class float4 {
public:
    float x, y, z, w;

    float4() = default;
    constexpr float4(float x0, float y0, float z0, float w0) : x(x0), y(y0), z(z0), w(w0) {}
    constexpr float4(const float3& v, float w0) : x(v.x), y(v.y), z(v.z), w(w0) {}
    constexpr float4(const float2& v, float z0, float w0) : x(v.x), y(v.y), z(z0), w(w0) {}

    float4 operator+(const float4& o) const { return float4(x + o.x, y + o.y, z + o.z, w + o.w); }
    float4 operator-(const float4& o) const { return float4(x - o.x, y - o.y, z - o.z, w - o.w); }
    float4 operator*(float s) const { return float4(x * s, y * s, z * s, w * s); }

    /** True when no component is NaN or infinite. */
    bool finite() const;

    /** The plane through point with the given (not normalised) normal. */
    void setPlane(const float3& normal, const float3& point);

    /**
     * Copies of the leading components: a float3 reference into a float4
     * would be an access through an unrelated type, which optimisers may
     * reorder against writes to the float4.
     */
    float3 xyz() const { return float3(x, y, z); }
    float2 xy() const { return float2(x, y); }
};

/** All four components (w included) divided by the length, or zero below FLT_MIN. */
float4 normalize0(const float4& v);

/** "(x, y, z, w)" with %g. */
lang::String toString(const float4& v);

static_assert(sizeof(float4) == 16, "float4 must be four packed floats");
static_assert(std::is_standard_layout<float4>::value && std::is_trivially_copyable<float4>::value,
              "float4 is uploaded as raw floats");

} // namespace math

#endif
