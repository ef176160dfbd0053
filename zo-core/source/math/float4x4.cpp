/*
 * Implements the full 4x4 projective matrix: conversion from affine 3x4, product, transpose,
 * determinant and inverse through shared 2x2 minors, point and vector transforms, and builders for
 * perspective, screen, shadow-style plane projections and oblique clipping. Builders that start
 * from float4x4(0.f) overwrite every entry. setObliqueClippingPlanes instead edits row 2 of an
 * existing projection, so it must run after setPerspectiveProjection or an equivalent builder.
 */
#include <math/float4x4.h>
#include "MathOps.h"

namespace math {

float4x4::float4x4(float d) : m{{d, 0, 0, 0}, {0, d, 0, 0}, {0, 0, d, 0}, {0, 0, 0, d}} {}

// The added bottom row (0, 0, 0, 1) makes the affine transform a projective matrix with w left
// unchanged.
float4x4::float4x4(const float3x4& a)
{
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j)
            m[i][j] = a.m[i][j];
    }
    m[3][0] = m[3][1] = m[3][2] = 0.f;
    m[3][3] = 1.f;
}

float4x4::float4x4(const float3x3& r, const float3& t) : float4x4(float3x4(r, t)) {}

float4x4 float4x4::operator*(const float4x4& b) const
{
    float4x4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j] + m[i][3] * b.m[3][j];
    }
    return r;
}

float4x4 float4x4::operator*(const float3x4& b) const { return *this * float4x4(b); }

float4x4 float4x4::transpose() const
{
    float4x4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m[j][i];
    }
    return r;
}

void float4x4::setTranslation(const float3& t) { setTranslationColumn(m, t); }

void float4x4::setRotation(const float3x3& r) { setUpperLeft(m, r); }

void float4x4::setRotation(const float3& axis, float angle) { setRotation(float3x3(axis, angle)); }

float3x3 float4x4::rotation() const { return upperLeft(m); }

// Determinant and adjugate by Laplace expansion over the 2x2 minors of the
// upper two rows (s) and the lower two rows (c).
namespace {
// s holds the six 2x2 minors of rows 0 and 1, taken over the column pairs 01, 02, 03, 12, 13, 23
// in that order; c holds the same for rows 2 and 3.
struct Minors {
    float s[6], c[6];

    explicit Minors(const float (&a)[4][4])
        : s{a[0][0] * a[1][1] - a[1][0] * a[0][1], a[0][0] * a[1][2] - a[1][0] * a[0][2],
            a[0][0] * a[1][3] - a[1][0] * a[0][3], a[0][1] * a[1][2] - a[1][1] * a[0][2],
            a[0][1] * a[1][3] - a[1][1] * a[0][3], a[0][2] * a[1][3] - a[1][2] * a[0][3]},
          c{a[2][0] * a[3][1] - a[3][0] * a[2][1], a[2][0] * a[3][2] - a[3][0] * a[2][2],
            a[2][0] * a[3][3] - a[3][0] * a[2][3], a[2][1] * a[3][2] - a[3][1] * a[2][2],
            a[2][1] * a[3][3] - a[3][1] * a[2][3], a[2][2] * a[3][3] - a[3][2] * a[2][3]}
    {
    }

    float determinant() const
    {
        // Each minor of the top rows is paired with the minor of the bottom rows over the
        // complementary columns, with alternating signs.
        return s[0] * c[5] - s[1] * c[4] + s[2] * c[3] + s[3] * c[2] - s[4] * c[1] + s[5] * c[0];
    }
};
} // namespace

float float4x4::determinant() const { return Minors(m).determinant(); }

// Each adjugate entry reuses the shared minors instead of a separate 3x3 cofactor. A zero
// determinant makes every entry infinite or NaN.
float4x4 float4x4::inverse() const
{
    const Minors k(m);
    const float* s = k.s;
    const float* c = k.c;
    const float(&a)[4][4] = m;
    const float adj[4][4] = {
        {a[1][1] * c[5] - a[1][2] * c[4] + a[1][3] * c[3], -a[0][1] * c[5] + a[0][2] * c[4] - a[0][3] * c[3],
         a[3][1] * s[5] - a[3][2] * s[4] + a[3][3] * s[3], -a[2][1] * s[5] + a[2][2] * s[4] - a[2][3] * s[3]},
        {-a[1][0] * c[5] + a[1][2] * c[2] - a[1][3] * c[1], a[0][0] * c[5] - a[0][2] * c[2] + a[0][3] * c[1],
         -a[3][0] * s[5] + a[3][2] * s[2] - a[3][3] * s[1], a[2][0] * s[5] - a[2][2] * s[2] + a[2][3] * s[1]},
        {a[1][0] * c[4] - a[1][1] * c[2] + a[1][3] * c[0], -a[0][0] * c[4] + a[0][1] * c[2] - a[0][3] * c[0],
         a[3][0] * s[4] - a[3][1] * s[2] + a[3][3] * s[0], -a[2][0] * s[4] + a[2][1] * s[2] - a[2][3] * s[0]},
        {-a[1][0] * c[3] + a[1][1] * c[1] - a[1][2] * c[0], a[0][0] * c[3] - a[0][1] * c[1] + a[0][2] * c[0],
         -a[3][0] * s[3] + a[3][1] * s[1] - a[3][2] * s[0], a[2][0] * s[3] - a[2][1] * s[1] + a[2][2] * s[0]},
    };
    const float det = k.determinant();
    float4x4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = adj[i][j] / det;
    }
    return r;
}

// Treats v as a point with w = 1 and ignores the bottom row, so no perspective divide happens.
float3 float4x4::transform(const float3& v) const { return rotateRows(m, v) + translationColumn(m); }

// Full 4-vector product: xyz is the linear part plus the translation times w, and w comes from the
// bottom row.
float4 float4x4::transform(const float4& v) const
{
    return float4(rotateRows(m, v.xyz()) + translationColumn(m) * v.w,
                  m[3][0] * v.x + m[3][1] * v.y + m[3][2] * v.z + m[3][3] * v.w);
}

float3 float4x4::rotate(const float3& v) const { return rotateRows(m, v); }

bool float4x4::finite() const { return allFinite(m); }

// After the divide by w = z (from m[3][2] = 1), depth z = front maps to 0 and z = back maps to 1.
// Example: fov = pi/2 gives m00 = 1; with front 1 and back 101, m22 = 1.01 and m23 = -1.01, so z =
// 101 gives 1.01 * 100 / 101 = 1.
void float4x4::setPerspectiveProjection(float fov, float front, float back, float aspect)
{
    *this = float4x4(0.f);
    m[0][0] = std::fabs(1.f / std::tan(fov * .5f));
    m[1][1] = m[0][0] * aspect;
    m[2][2] = back / (back - front);
    m[2][3] = -m[2][2] * front;
    m[3][2] = 1.f;
}

// x becomes a*b*x + f and y becomes a*c*y + g, while z in [0, 1] maps linearly to [d, e].
void float4x4::setScreenTransform(float a, float b, float c, float d, float e, float f, float g)
{
    *this = float4x4(0.f);
    m[0][0] = a * b;
    m[1][1] = a * c;
    m[2][2] = e - d;
    m[0][3] = f;
    m[1][3] = g;
    m[2][3] = d;
    m[3][3] = 1.f;
}

// Projects points along lines through l onto the plane through p with normal n; the result needs a
// homogeneous divide. A point on the plane has n.x = d0, so it maps to (k x, k) and stays where it
// is.
void float4x4::setPointPlaneProjection(const float3& l, const float3& n, const float3& p)
{
    const float d0 = dot(n, p);
    const float dl = dot(n, l);
    const float k = dl - d0;
    const float lv[3] = {l.x, l.y, l.z};
    const float nv[3] = {n.x, n.y, n.z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = (i == j ? k : 0.f) - lv[i] * nv[j];
        m[i][3] = lv[i] * d0;
    }
    m[3][0] = -n.x;
    m[3][1] = -n.y;
    m[3][2] = -n.z;
    m[3][3] = dl;
}

// Parallel projection along dir onto the plane: after dividing by w = -e, x becomes x - dir (n.x -
// d0)/e. e is zero when dir is parallel to the plane, and the divide then fails.
void float4x4::setDirectPlaneProjection(const float3& dir, const float3& n, const float3& p)
{
    const float e = dot(dir, n);
    const float d0 = dot(n, p);
    const float dv[3] = {dir.x, dir.y, dir.z};
    const float nv[3] = {n.x, n.y, n.z};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = dv[i] * nv[j] - (i == j ? e : 0.f);
        m[i][3] = -dv[i] * d0;
    }
    m[3][0] = m[3][1] = m[3][2] = 0.f;
    m[3][3] = -e;
}

// Zero maps to zero, not to either sign.
static float sign(float a) { return a > 0.f ? 1.f : (a < 0.f ? -1.f : 0.f); }

// Rewrites row 2 of a projection so that plane c takes the place of the near clipping plane. k
// reads m[2][2] and m[2][3] before the last two lines overwrite them, so the order of the steps
// matters. m[0][0], m[1][1] and m[2][3] must be nonzero.
void float4x4::setObliqueClippingPlanes(const float4& c)
{
    const float qx = (sign(c.x) + m[0][2]) / m[0][0];
    const float qy = (sign(c.y) + m[1][2]) / m[1][1];
    const float k = 2.f / (c.x * qx + c.y * qy - c.z + c.w * (m[2][2] + 1.f) / m[2][3]);
    m[2][0] = c.x * k;
    m[2][1] = c.y * k;
    m[2][2] = c.z * k - 1.f;
    m[2][3] = c.w * k;
}

// Four framed rows, the same layout as the 3x3 and 3x4 forms.
lang::String toString(const float4x4& m)
{
    const float(&a)[4][4] = m.m;
    return formatText("/%10g, %10g, %10g, %10g\\\n|%10g, %10g, %10g, %10g|\n"
                      "|%10g, %10g, %10g, %10g|\n\\%10g, %10g, %10g, %10g/",
                      a[0][0], a[0][1], a[0][2], a[0][3], a[1][0], a[1][1], a[1][2], a[1][3],
                      a[2][0], a[2][1], a[2][2], a[2][3], a[3][0], a[3][1], a[3][2], a[3][3]);
}

} // namespace math
