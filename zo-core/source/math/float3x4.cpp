/*
 * Implements an affine transform stored as three rows of four, a 3x3 linear part plus a
 * translation column, with an implied bottom row (0, 0, 0, 1). The constructors combine rotation,
 * translation and per-axis scale; the product and inverse keep to affine rules, and setReflection
 * and setInverseOrthonormalTransform fill the matrix directly. Rotation and translation are read
 * and written through upperLeft, setUpperLeft and setTranslationColumn, so float4x4 shares the
 * same layout.
 */
#include <math/float3x4.h>
#include <math/float4x4.h>
#include <math/quaternion.h>
#include "MathOps.h"

namespace math {

float3x4::float3x4(float d) : m{{d, 0, 0, 0}, {0, d, 0, 0}, {0, 0, d, 0}} {}

float3x4::float3x4(const float3x3& r, const float3& t)
{
    setRotation(r);
    setTranslation(t);
}

// Column j of r is multiplied by s[j], giving r * diag(s): the vector is scaled first, then
// rotated.
float3x4::float3x4(const float3x3& r, const float3& t, const float3& s)
{
    const float scale[3] = {s.x, s.y, s.z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = r.m[i][j] * scale[j];
    }
    setTranslation(t);
}

float3x4::float3x4(const quaternion& q, const float3& t) : float3x4(float3x3(q), t) {}

float3x4::float3x4(const quaternion& q, const float3& t, const float3& s) : float3x4(float3x3(q), t, s) {}

// The bottom row of a is dropped, so any projective part is lost.
float3x4::float3x4(const float4x4& a)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j)
            m[i][j] = a.m[i][j];
    }
}

// The j = 3 term carries b's translation through this matrix's linear part. Adding this matrix's
// own translation then completes the product of two affine transforms.
float3x4 float3x4::operator*(const float3x4& b) const
{
    float3x4 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
        r.m[i][3] += m[i][3];
    }
    return r;
}

void float3x4::setTranslation(const float3& t) { setTranslationColumn(m, t); }

void float3x4::setRotation(const float3x3& r) { setUpperLeft(m, r); }

void float3x4::setRotation(const float3& axis, float angle) { setRotation(float3x3(axis, angle)); }

void float3x4::setRotation(const quaternion& q) { setRotation(float3x3(q)); }

float3x3 float3x4::rotation() const { return upperLeft(m); }

// For a rotation r, the inverse of (r, t) is (r^T, -r^T t); this holds only when r is orthonormal.
void float3x4::setInverseOrthonormalTransform(const float3x3& r, const float3& t)
{
    const float3x3 rt = r.transpose();
    *this = float3x4(rt, -(rt * t));
}

// Reflection across the plane n.x + w = 0, with n of unit length: the linear part is I - 2nn^T and
// the translation is -2wn. Example: plane (0, 1, 0, -1), which is y = 1, maps (0, 3, 0) to y = 3 -
// 6 + 2 = -1.
void float3x4::setReflection(const float4& plane)
{
    const float n[3] = {plane.x, plane.y, plane.z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = (i == j ? 1.f : 0.f) - 2.f * n[i] * n[j];
        m[i][3] = -2.f * plane.w * n[i];
    }
}

float float3x4::determinant3() const { return rotation().determinant(); }

// General affine inverse: the linear part is inverted and the translation becomes -(R^-1 t). A
// singular linear part gives infinities or NaN.
float3x4 float3x4::inverse() const
{
    const float3x3 r = rotation().inverse();
    return float3x4(r, -(r * translationColumn(m)));
}

// Each scale factor is a column length, which undoes the scaling constructor when r has
// orthonormal columns.
float3 float3x4::scale() const
{
    const float3x3 r = rotation();
    return float3(length(r.getColumn(0)), length(r.getColumn(1)), length(r.getColumn(2)));
}

bool float3x4::finite() const { return allFinite(m); }

lang::String toString(const float3x4& m)
{
    const float(&a)[3][4] = m.m;
    return formatText("/%10g, %10g, %10g, %10g\\\n|%10g, %10g, %10g, %10g|\n\\%10g, %10g, %10g, %10g/",
                      a[0][0], a[0][1], a[0][2], a[0][3], a[1][0], a[1][1], a[1][2], a[1][3],
                      a[2][0], a[2][1], a[2][2], a[2][3]);
}

} // namespace math
