#ifndef MATH_FLOAT3X3_H
#define MATH_FLOAT3X3_H

#include <math/float3.h>

namespace math {

class quaternion;

/**
 * 3x3 matrix stored row-major (element (r, c) at index 3r + c) and applied
 * to column vectors: v' = M v, so the columns are the images of the axes,
 * and (A B) v = A (B v).
 */
class float3x3 {
public:
    float m[3][3];

    float3x3() = default;
    float3x3(float m00, float m01, float m02,
             float m10, float m11, float m12,
             float m20, float m21, float m22);
    /** d on the diagonal: 1 gives the identity. */
    explicit float3x3(float d);
    /** Rotation by +angle radians about axis / |axis|. */
    float3x3(const float3& axis, float angle);
    /** Rotation of q, scaled by 2 / |q|: exact for unit quaternions. */
    explicit float3x3(const quaternion& q);

    float3x3 operator*(const float3x3& b) const;
    float3 operator*(const float3& v) const { return rotate(v); }
    float3 rotate(const float3& v) const;
    void rotate(const float3& v, float3* out) const { *out = rotate(v); }

    float3 getColumn(int c) const { return float3(m[0][c], m[1][c], m[2][c]); }
    void setColumn(int c, const float3& v);

    float determinant() const;
    float3x3 transpose() const;
    /** The adjugate divided by the determinant; inf or NaN when singular. */
    float3x3 inverse() const;
    bool finite() const;

    /**
     * A basis with column 2 = z (as passed) and column 0 along cross(up, z).
     * When up is parallel to z, (1, 0, 0), (0, 0, 1) and (0, 1, 0) are tried
     * in turn; a z that fails them all gives the identity.
     */
    void generateOrthonormalBasisFromZ(const float3& z, const float3& up);
    void generateOrthonormalBasisFromZ(const float3& z);

    /** Gram-Schmidt over columns 0, 1, 2 in that order. */
    float3x3 orthonormalize() const;
};

/** Three framed lines of "%10g" elements, row by row. */
lang::String toString(const float3x3& m);

static_assert(sizeof(float3x3) == 36, "float3x3 must be nine packed floats");
static_assert(std::is_standard_layout<float3x3>::value && std::is_trivially_copyable<float3x3>::value,
              "float3x3 is uploaded as raw floats");

} // namespace math

#endif
