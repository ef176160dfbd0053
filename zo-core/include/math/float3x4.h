#ifndef MATH_FLOAT3X4_H
#define MATH_FLOAT3X4_H

#include <math/float3x3.h>
#include <math/float4.h>

namespace math {

class float4x4;

/**
 * Affine transform: three rows of four floats, row-major (element (r, c) at
 * index 4r + c). Columns 0-2 hold the rotation and scale R, column 3 the
 * translation T; the implicit fourth row is (0, 0, 0, 1), so v' = R v + T.
 */
class float3x4 {
public:
    float m[3][4];

    float3x4() = default;
    /** R = d on the diagonal, T = 0. */
    explicit float3x4(float d);
    float3x4(const float3x3& r, const float3& t);
    /** R with its columns scaled by s. */
    float3x4(const float3x3& r, const float3& t, const float3& s);
    float3x4(const quaternion& q, const float3& t);
    float3x4(const quaternion& q, const float3& t, const float3& s);
    /** Rows 0-2 of m. */
    explicit float3x4(const float4x4& m);

    /** The composition: b is applied first. */
    float3x4 operator*(const float3x4& b) const;
    float4 operator*(const float4& v) const { return transform(v); }

    void setTranslation(const float3& t);
    void setRotation(const float3x3& r);
    void setRotation(const float3& axis, float angle);
    void setRotation(const quaternion& q);

    float3x3 rotation() const;
    void getRotation(float3x3* out) const { *out = rotation(); }

    // Inline: callers transform whole vertex arrays with these.
    float3 transform(const float3& v) const { return rotate(v) + float3(m[0][3], m[1][3], m[2][3]); }
    void transform(const float3& v, float3* out) const { *out = transform(v); }
    /** (R v.xyz + T v.w, v.w). */
    float4 transform(const float4& v) const
    {
        return float4(rotate(v.xyz()) + float3(m[0][3], m[1][3], m[2][3]) * v.w, v.w);
    }
    void transform(const float4& v, float4* out) const { *out = transform(v); }
    float3 rotate(const float3& v) const
    {
        return float3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                      m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
    }
    void rotate(const float3& v, float3* out) const { *out = rotate(v); }

    /** The inverse of float3x4(r, t) for an orthonormal r. */
    void setInverseOrthonormalTransform(const float3x3& r, const float3& t);
    /** Mirror in the plane n.p + d = 0 (n of unit length). */
    void setReflection(const float4& plane);

    float determinant3() const;
    /** R' = R^-1, T' = -R' T; inf or NaN when R is singular. */
    float3x4 inverse() const;
    /** The lengths of the columns of R. */
    float3 scale() const;
    bool finite() const;
};

/** Three framed lines of "%10g" elements, row by row. */
lang::String toString(const float3x4& m);

static_assert(sizeof(float3x4) == 48, "float3x4 must be twelve packed floats");
static_assert(std::is_standard_layout<float3x4>::value && std::is_trivially_copyable<float3x4>::value,
              "float3x4 is uploaded as raw floats");

} // namespace math

#endif
