#ifndef MATH_FLOAT4X4_H
#define MATH_FLOAT4X4_H

#include <math/float3x4.h>

namespace math {

/**
 * 4x4 matrix stored row-major (element (r, c) at index 4r + c, translation
 * at 3, 7 and 11) and applied to column vectors.
 */
class float4x4 {
public:
    float m[4][4];

    float4x4() = default;
    /** d on the diagonal: 1 gives the identity. */
    explicit float4x4(float d);
    /** m with the row (0, 0, 0, 1) added. */
    explicit float4x4(const float3x4& m);
    float4x4(const float3x3& r, const float3& t);

    float4x4 operator*(const float4x4& b) const;
    /** this * (b with the row (0, 0, 0, 1)). */
    float4x4 operator*(const float3x4& b) const;
    float4 operator*(const float4& v) const { return transform(v); }

    float4x4 transpose() const;

    void setTranslation(const float3& t);
    void setRotation(const float3x3& r);
    void setRotation(const float3& axis, float angle);
    float3x3 rotation() const;
    float3 translation() const { return float3(m[0][3], m[1][3], m[2][3]); }

    float determinant() const;
    /** The adjugate divided by the determinant; inf or NaN when singular. */
    float4x4 inverse() const;

    /** Rows 0-2 applied to (v, 1), without division by w. */
    float3 transform(const float3& v) const;
    void transform(const float3& v, float3* out) const { *out = transform(v); }
    float4 transform(const float4& v) const;
    void transform(const float4& v, float4* out) const { *out = transform(v); }
    float3 rotate(const float3& v) const;
    void rotate(const float3& v, float3* out) const { *out = rotate(v); }

    bool finite() const;

    /**
     * Left-handed perspective with depth 0 at z = front and 1 at z = back
     * after division by w = z; fov is the horizontal field of view in
     * radians and aspect is width / height.
     */
    void setPerspectiveProjection(float fov, float front, float back, float aspect);
    /** x scaled by a*b and offset by f, y by a*c and g, depth 0..1 mapped to d..e. */
    void setScreenTransform(float a, float b, float c, float d, float e, float f, float g);
    /** Projection from the point l onto the plane through p with normal n. */
    void setPointPlaneProjection(const float3& l, const float3& n, const float3& p);
    /** Projection along the direction dir onto the plane through p with normal n. */
    void setDirectPlaneProjection(const float3& dir, const float3& n, const float3& p);
    /**
     * Replaces row 2 of this projection so that points on the view-space
     * plane c map to clip z/w = -1.
     */
    void setObliqueClippingPlanes(const float4& c);
};

/** Four framed lines of "%10g" elements, row by row. */
lang::String toString(const float4x4& m);

static_assert(sizeof(float4x4) == 64, "float4x4 must be sixteen packed floats");
static_assert(std::is_standard_layout<float4x4>::value && std::is_trivially_copyable<float4x4>::value,
              "float4x4 is uploaded as raw floats");

} // namespace math

#endif
