/*
 * Implements the row-major 3x3 matrix: construction from values, a scaled identity, an axis and
 * angle, or a quaternion, plus product, determinant, transpose, inverse and building an
 * orthonormal basis. Both rotation constructors go through quaternionMatrix, so axis-angle input
 * is first turned into quaternion components. Element m[i][j] is row i, column j, and columns are
 * written with setColumn, which both basis methods use to build their results.
 */
#include <math/float3x3.h>
#include <math/quaternion.h>
#include "MathOps.h"

namespace math {

/** The rotation matrix of (x, y, z, w) with the factor s, 2 for a unit quaternion. */
static float3x3 quaternionMatrix(float x, float y, float z, float w, float s)
{
    // With s = 2 and a unit (x, y, z, w), each diagonal entry is 1 minus twice the squared lengths
    // of the other two components.
    return float3x3(1.f - s * (y * y + z * z), s * x * y - s * z * w, s * x * z + s * y * w,
                    s * x * y + s * z * w, 1.f - s * (x * x + z * z), s * y * z - s * x * w,
                    s * x * z - s * y * w, s * y * z + s * x * w, 1.f - s * (x * x + y * y));
}

float3x3::float3x3(float m00, float m01, float m02,
                   float m10, float m11, float m12,
                   float m20, float m21, float m22)
    : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}}
{
}

float3x3::float3x3(float d) : m{{d, 0, 0}, {0, d, 0}, {0, 0, d}} {}

float3x3::float3x3(const float3& axis, float angle)
{
    // The axis is normalized here, so it must have a nonzero length; float3::rotate checks this
    // before calling.
    const float3 n = axis * (1.f / length(axis));
    // A rotation by angle a is the unit quaternion (n sin(a/2), cos(a/2)); for example a = pi
    // about z gives (0, 0, 1, 0).
    const float s = std::sin(angle * .5f);
    *this = quaternionMatrix(n.x * s, n.y * s, n.z * s, std::cos(angle * .5f), 2.f);
}

float3x3::float3x3(const quaternion& q)
{
    // For a unit quaternion the factor is 2, the same one the axis-angle constructor passes.
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    *this = quaternionMatrix(q.x, q.y, q.z, q.w, 2.f / len);
}

// Entry (i, j) is row i of this matrix times column j of b, so r applied to a vector applies b
// first, then this matrix.
float3x3 float3x3::operator*(const float3x3& b) const
{
    float3x3 r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
    }
    return r;
}

float3 float3x3::rotate(const float3& v) const { return rotateRows(m, v); }

void float3x3::setColumn(int c, const float3& v)
{
    m[0][c] = v.x;
    m[1][c] = v.y;
    m[2][c] = v.z;
}

// Rule of Sarrus: three products along diagonals going down-right, minus three going down-left.
float float3x3::determinant() const
{
    return m[0][0] * m[1][1] * m[2][2] + m[0][1] * m[1][2] * m[2][0] + m[0][2] * m[1][0] * m[2][1] -
           m[0][2] * m[1][1] * m[2][0] - m[0][1] * m[1][0] * m[2][2] - m[0][0] * m[1][2] * m[2][1];
}

float3x3 float3x3::transpose() const
{
    return float3x3(m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2]);
}

// Adjugate (transposed cofactors) divided by the determinant; a singular matrix gives infinities
// or NaN. Example: diag(2, 4, 5) has det 40, and entry (0, 0) is (4*5 - 0)/40 = 0.5.
float3x3 float3x3::inverse() const
{
    const float det = determinant();
    return float3x3((m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det,
                    (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det,
                    (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det,
                    (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det,
                    (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det,
                    (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det,
                    (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det,
                    (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det,
                    (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det);
}

bool float3x3::finite() const { return allFinite(m); }

// Column 2 is z as given, so the result is orthonormal only if z has unit length. Column 0 is the
// normalized cross(u, z) for the first candidate u whose cross with z has squared length of at
// least 1e-10, and column 1 is cross(z, x). Example: with z = up = (0, 1, 0), up is skipped, (1,
// 0, 0) gives x = (0, 0, 1) and y = (1, 0, 0).
void float3x3::generateOrthonormalBasisFromZ(const float3& z, const float3& up)
{
    // The fallback axes cover a z that is parallel to up. Only a zero z fails every candidate and
    // ends in the identity.
    const float3 candidates[] = {up, float3(1, 0, 0), float3(0, 0, 1), float3(0, 1, 0)};
    for (const float3& u : candidates) {
        const float3 c = cross(u, z);
        if (dot(c, c) >= 1e-10f) {
            const float3 x = c * (1.f / length(c));
            setColumn(0, x);
            setColumn(1, cross(z, x));
            setColumn(2, z);
            return;
        }
    }
    *this = float3x3(1.f);
}

void float3x3::generateOrthonormalBasisFromZ(const float3& z) { generateOrthonormalBasisFromZ(z, float3(0, 1, 0)); }

// Gram-Schmidt over the columns in order: column 0 keeps its direction, column 1 loses its
// component along c0, and column 2 loses its components along both. Columns that are zero or
// linearly dependent divide by a zero length.
float3x3 float3x3::orthonormalize() const
{
    const float3 c0 = getColumn(0) * (1.f / length(getColumn(0)));
    float3 c1 = getColumn(1) - c0 * dot(getColumn(1), c0);
    c1 = c1 * (1.f / length(c1));
    float3 c2 = getColumn(2) - c0 * dot(getColumn(2), c0) - c1 * dot(getColumn(2), c1);
    c2 = c2 * (1.f / length(c2));
    float3x3 r;
    r.setColumn(0, c0);
    r.setColumn(1, c1);
    r.setColumn(2, c2);
    return r;
}

// Prints three rows, framed by slashes and bars like a drawn bracket, each value ten characters
// wide.
lang::String toString(const float3x3& m)
{
    return formatText("/%10g, %10g, %10g\\\n|%10g, %10g, %10g|\n\\%10g, %10g, %10g/",
                      m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2],
                      m.m[2][0], m.m[2][1], m.m[2][2]);
}

} // namespace math
