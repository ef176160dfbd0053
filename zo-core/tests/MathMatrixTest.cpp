/*
 * Exercises float3x3 and quaternion through GoogleTest cases: matrix storage and products, the
 * opposite turning senses of the axis-angle and quaternion constructors, determinants and
 * inverses, basis generation, orthonormalisation, text formatting, and quaternion conversion,
 * composition, interpolation and log/exp. Two local helpers build inputs. unitRotation gives a
 * unit quaternion that turns by +angle, and columns assembles a matrix from column vectors, so
 * expected values can be written geometrically. Results are compared with the tolerance helpers
 * near3, nearM and nearQ, and no state is shared between tests.
 */
#include "MathTestUtil.h"
#include <math/float3x3.h>
#include <math/quaternion.h>
#include <lang/String.h>
#include <cfloat>

using namespace math;
using mathtest::near3;
using mathtest::nearM;
using mathtest::nearQ;
using mathtest::PI;

namespace {

// Normalising first yields a unit quaternion for any axis length, because the constructor keeps
// the axis length as passed (checked in the second test).
quaternion unitRotation(const float3& axis, float angle)
{
    // quaternion(axis, angle) turns by -angle; the convention quaternion turns by +angle.
    return quaternion(normalize0(axis), -angle);
}

float3x3 columns(const float3& c0, const float3& c1, const float3& c2)
{
    // The constructor takes elements row by row, so column k's x, y and z land in m[0][k], m[1][k]
    // and m[2][k]; the three unit axes give the identity.
    return float3x3(c0.x, c1.x, c2.x, c0.y, c1.y, c2.y, c0.z, c1.z, c2.z);
}

} // namespace

TEST(MathFloat3x3, ElementsAreRowMajorAndApplyToColumnVectors)
{
    const float3x3 a(1, 2, 3, 4, 5, 6, 7, 8, 10);
    EXPECT_EQ(6.f, reinterpret_cast<const float*>(&a)[5]);  // (1, 2) at 3r + c
    // Each result component is a row dotted with (1, 2, 3): row 0 gives 14, row 1 gives 32, and
    // row 2 (7, 8, 10) gives 53.
    EXPECT_TRUE(near3(float3(1 + 4 + 9, 4 + 10 + 18, 7 + 16 + 30), a * float3(1, 2, 3)));
    float3 out;
    // Rotating the unit y vector must pick out column 1, so rotate is the same column-vector
    // product written through an output pointer.
    a.rotate(float3(0, 1, 0), &out);
    EXPECT_TRUE(near3(a.getColumn(1), out));

    // (A B) v = A (B v)
    const float3x3 b(float3(1, 2, 3), 0.7f);
    const float3 v(0.3f, -1, 2);
    // The looser tolerance absorbs rounding from the trigonometric terms in b.
    EXPECT_TRUE(near3(a * (b * v), (a * b) * v, 1e-5f));
}

TEST(MathFloat3x3, AxisAngleAndQuaternionTurnInOppositeSenses)
{
    const float3 x(1, 0, 0);
    // The axis-angle constructor turns x by +90 degrees about z onto +y.
    EXPECT_TRUE(near3(float3(0, 1, 0), float3x3(float3(0, 0, 1), PI / 2) * x));
    // The quaternion built from the same axis and angle turns x onto -y, so the two constructors
    // are not interchangeable.
    EXPECT_TRUE(near3(float3(0, -1, 0), float3x3(quaternion(float3(0, 0, 1), PI / 2)) * x));
    EXPECT_TRUE(near3(float3(0, 1, 0), float3x3(float3(0, 0, 7), PI / 2) * x));  // the axis is normalised

    // quaternion(axis, angle) keeps the axis length: (axis sin(-angle/2), cos(-angle/2)).
    const quaternion q(float3(0, 0, 2), PI / 2);
    // With axis length 2 and angle pi/2, z is 2 sin(-pi/4) = -2 sin(pi/4) and w is cos(-pi/4) =
    // cos(pi/4).
    EXPECT_TRUE(nearQ(quaternion(0, 0, -2 * std::sin(PI / 4), std::cos(PI / 4)), q));
}

TEST(MathFloat3x3, QuaternionMatrixScalesByTwoOverLength)
{
    // s = 2 / |q| = 1 for |q| = 2; the squared length would give 1 - 2 = -1.
    const float3x3 m{quaternion(0, 0, 2, 0)};
    // For q = (0, 0, 2, 0), s = 1, so m00 = 1 - s(y² + z²) = 1 - 4 = -3 and m22 = 1 - s(x² + y²) =
    // 1.
    EXPECT_FLOAT_EQ(-3.f, m.m[0][0]);
    EXPECT_FLOAT_EQ(-3.f, m.m[1][1]);
    EXPECT_FLOAT_EQ(1.f, m.m[2][2]);
}

TEST(MathFloat3x3, DeterminantTransposeAndInverse)
{
    // float3x3(2.f) is twice the identity (float3x3(1.f) serves as the identity below), so the
    // determinant is 2³ = 8.
    EXPECT_EQ(8.f, float3x3(2.f).determinant());
    const float3x3 a(2, 1, 0, -1, 3, 2, 0.5f, 0, 4);
    // Expanding along row 0: 2(3·4 - 2·0) - 1(-1·4 - 2·0.5) + 0 = 24 + 5 = 29.
    EXPECT_FLOAT_EQ(2 * 12 - 1 * (-4 - 1), a.determinant());
    EXPECT_TRUE(nearM((a * a.inverse()).m, float3x3(1.f).m));
    // The transpose moves m[1][0] = -1 into m[0][1].
    EXPECT_EQ(-1.f, a.transpose().m[0][1]);

    const float3x3 r(float3(1, -2, 0.5f), 1.2f);
    // A rotation matrix is orthogonal, so its inverse equals its transpose, even when it is built
    // from an unnormalised axis.
    EXPECT_TRUE(nearM(r.transpose().m, r.inverse().m));

    // A singular matrix gives non-finite elements rather than a crash.
    EXPECT_FALSE(float3x3(1, 2, 3, 2, 4, 6, 0, 0, 1).inverse().finite());
    // Control case: finite() reports true for an ordinary matrix.
    EXPECT_TRUE(a.finite());
}

TEST(MathFloat3x3, BasisFromZTriesCandidatesInOrder)
{
    // Each case gives z, the up hint and the expected columns 0 and 1; column 2 is expected to be
    // z itself.
    struct Case {
        float3 z, up;
        float3 c0, c1;
    };
    const Case cases[] = {
        {float3(0, 0, 1), float3(0, 1, 0), float3(1, 0, 0), float3(0, 1, 0)},   // identity
        {float3(0, 1, 0), float3(0, 1, 0), float3(0, 0, 1), float3(1, 0, 0)},   // up fails: (1, 0, 0)
        {float3(1, 0, 0), float3(1, 0, 0), float3(0, 1, 0), float3(0, 0, 1)},   // up and x fail: (0, 0, 1)
        {float3(0, 0, 1), float3(1, 0, 0), float3(0, -1, 0), float3(1, 0, 0)},   // custom up
    };
    for (const Case& c : cases) {
        float3x3 b;
        b.generateOrthonormalBasisFromZ(c.z, c.up);
        EXPECT_TRUE(nearM(columns(c.c0, c.c1, c.z).m, b.m));
    }
    float3x3 d;
    // Without an up argument the result matches the second case, where z equals (0, 1, 0) and the
    // first candidate fails.
    d.generateOrthonormalBasisFromZ(float3(0, 1, 0));
    EXPECT_TRUE(nearM(columns(float3(0, 0, 1), float3(1, 0, 0), float3(0, 1, 0)).m, d.m));

    // Column 2 is z exactly as passed.
    d.generateOrthonormalBasisFromZ(float3(0, 0, 2));
    EXPECT_EQ(2.f, d.m[2][2]);

    // A z that fails every candidate gives the identity.
    d.generateOrthonormalBasisFromZ(float3(0, 0, 0));
    EXPECT_TRUE(nearM(float3x3(1.f).m, d.m));
}

TEST(MathFloat3x3, OrthonormalizeKeepsColumnZeroDirection)
{
    // The identity result shows that column 0 keeps its direction and later columns keep only
    // their parts orthogonal to earlier ones: (1, 3, 0) reduces to y and (1, 1, 5) reduces to z.
    const float3x3 a = columns(float3(2, 0, 0), float3(1, 3, 0), float3(1, 1, 5));
    const float3x3 o = a.orthonormalize();
    EXPECT_TRUE(nearM(float3x3(1.f).m, o.m));

    const float3x3 r = float3x3(float3(1, 2, 3), 0.8f);
    // Each skewed column is a positive multiple of r's column plus multiples of earlier columns,
    // so orthonormalising must recover r.
    const float3x3 skewed = columns(r.getColumn(0) * 2.f, r.getColumn(1) + r.getColumn(0) * 0.3f,
                                    r.getColumn(2) * 0.5f + r.getColumn(1) * 0.1f);
    EXPECT_TRUE(nearM(r.m, skewed.orthonormalize().m));
}

TEST(MathFloat3x3, ToStringFramesRowsWithPercent10g)
{
    // Each element is printed with %10g, framed by '/' and '\' on the top row, '|' on the middle
    // row and '\' and '/' on the bottom row, with no trailing newline.
    EXPECT_STREQ("/         1,          0,          0\\\n"
                 "|         0,          1,          0|\n"
                 "\\         0,          0,          1/",
                 toString(float3x3(1.f)).c_str());
    // %g switches 1e-7 to exponent form and keeps six significant digits of 1234567.
    EXPECT_STREQ("/       1.5,         -2,      1e-07\\\n"
                 "|         4,          5,          6|\n"
                 "\\         7,          8, 1.23457e+06/",
                 toString(float3x3(1.5f, -2, 1e-7f, 4, 5, 6, 7, 8, 1234567)).c_str());
}

TEST(MathQuaternion, MatrixRoundTripInEveryBranch)
{
    // The cases drive each branch of the matrix-to-quaternion conversion, which is chosen by the
    // trace and then by the largest diagonal element; an angle of 3 rad makes the trace 1 + 2cos 3
    // negative.
    const quaternion cases[] = {
        unitRotation(float3(1, 2, 3), 0.5f),          // trace > 0
        unitRotation(float3(1, 0.2f, 0.1f), 3.f),     // m00 largest
        unitRotation(float3(0.1f, 1, -0.2f), 3.f),    // m11 largest
        unitRotation(float3(-0.2f, 0.1f, 1), 3.f),    // m22 largest
        unitRotation(float3(1, 1, 0), PI),            // m00 = m11: the lower index wins
        quaternion(0, 0, 0, 1),
    };
    for (const quaternion& q : cases) {
        const quaternion r{float3x3(q)};
        // q and -q give the same matrix, so r is flipped to the sign whose dot product with q is
        // non-negative before comparing.
        const float sign = (r.x * q.x + r.y * q.y + r.z * q.z + r.w * q.w) < 0 ? -1.f : 1.f;
        EXPECT_TRUE(nearQ(q, quaternion(r.x * sign, r.y * sign, r.z * sign, r.w * sign)));
    }
}

TEST(MathQuaternion, ProductComposesLikeMatrices)
{
    const quaternion a = unitRotation(float3(1, 2, 3), 0.9f);
    const quaternion b = unitRotation(float3(-2, 0.5f, 1), 2.1f);
    // The quaternion product must match the product of the converted matrices in the same order.
    EXPECT_TRUE(nearM((float3x3(a) * float3x3(b)).m, float3x3(a * b).m));
    // For a unit quaternion the conjugate is the inverse.
    EXPECT_TRUE(nearQ(quaternion(0, 0, 0, 1), a * a.conjugate()));
}

TEST(MathQuaternion, InverseAndNormalizeDivideByLength)
{
    EXPECT_TRUE(nearQ(quaternion(0, 0, 0, 1), quaternion(0, 0, 0, 2).inverse()));
    // The length, not its square: (1, 0, 0, 1) gives 1 / sqrt(2), not 1 / 2.
    EXPECT_TRUE(nearQ(quaternion(-0.70710678f, 0, 0, 0.70710678f), quaternion(1, 0, 0, 1).inverse()));
    // normalize divides by the length 5, mapping (3, 0, 0, 4) to (0.6, 0, 0, 0.8).
    EXPECT_TRUE(nearQ(quaternion(0.6f, 0, 0, 0.8f), quaternion(3, 0, 0, 4).normalize()));
    // Addition is componentwise.
    const quaternion s = quaternion(1, 2, 3, 4) + quaternion(1, 1, 1, 1);
    EXPECT_TRUE(nearQ(quaternion(2, 3, 4, 5), s));
}

TEST(MathQuaternion, SlerpNeverFlipsTheSign)
{
    const quaternion id(0, 0, 0, 1);
    EXPECT_TRUE(nearQ(id, id.slerp(0.5f, id)));
    const quaternion opposite = id.slerp(0.5f, quaternion(0, 0, 0, -1));
    EXPECT_EQ(1.f, opposite.w);  // s = 0: this unchanged

    const quaternion quarter = unitRotation(float3(0, 0, 1), PI / 2);
    // Halfway towards a 90 degree turn is a 45 degree turn about the same axis.
    EXPECT_TRUE(nearQ(unitRotation(float3(0, 0, 1), PI / 4), id.slerp(0.5f, quarter)));
    EXPECT_TRUE(nearQ(id, id.slerp(0, quarter)));
    EXPECT_TRUE(nearQ(quarter, id.slerp(1, quarter)));

    // Towards -quarter the longer arc is taken: angle 3pi/4 between them.
    const quaternion far(-quarter.x, -quarter.y, -quarter.z, -quarter.w);
    const quaternion h = id.slerp(0.5f, far);
    // far is at angle 3pi/4 from id, and at t = 0.5 both weights are sin(3pi/8)/sin(3pi/4) = k, so
    // h = k(id + far).
    const float k = std::sin(3 * PI / 8) / std::sin(3 * PI / 4);
    EXPECT_TRUE(nearQ(quaternion(0, 0, k * far.z, k * (1 + far.w)), h));
}

TEST(MathQuaternion, SquadTakesItsArgumentsInOrder)
{
    const quaternion p = unitRotation(float3(0, 0, 1), 0.2f);
    const quaternion a = unitRotation(float3(0, 1, 0), 0.4f);
    const quaternion b = unitRotation(float3(1, 0, 0), 0.6f);
    const quaternion c = unitRotation(float3(1, 1, 0), 0.8f);
    const float t = 0.3f;
    // squad is expected to blend slerp(p, c) with slerp(a, b) using weight 2t(1 - t), which is
    // 0.42 for t = 0.3.
    const quaternion expected = p.slerp(t, c).slerp(2 * t * (1 - t), a.slerp(t, b));
    EXPECT_TRUE(nearQ(expected, p.squad(t, a, b, c)));
    // Swapping a and b changes the result, so the middle arguments are not symmetric.
    EXPECT_FALSE(nearQ(expected, p.squad(t, b, a, c)));
}

TEST(MathQuaternion, LogExpAndPow)
{
    const quaternion q = unitRotation(float3(1, -1, 2), 1.3f);
    const quaternion l = q.log();
    // The log of a unit quaternion has w = 0 and a vector part whose length is half the rotation
    // angle: 1.3 / 2 = 0.65.
    EXPECT_EQ(0.f, l.w);
    EXPECT_FLOAT_EQ(1.3f / 2, std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z));
    EXPECT_TRUE(nearQ(q, l.exp()));
    // pow(0.5) scales the logarithm and exponentiates it, giving the 0.65 rad rotation about the
    // same axis.
    EXPECT_TRUE(nearQ(unitRotation(float3(1, -1, 2), 0.65f), l.pow(0.5f)));

    // pow treats its input as a logarithm: w is not read.
    const quaternion l5(l.x, l.y, l.z, 5);
    EXPECT_TRUE(nearQ(l.pow(0.5f), l5.pow(0.5f)));

    // Below the FLT_MIN thresholds the vector part is kept.
    EXPECT_TRUE(nearQ(quaternion(0, 0, 0, 0), quaternion(0, 0, 0, 1).log()));
    // The exponential of a zero vector is the identity.
    EXPECT_TRUE(nearQ(quaternion(0, 0, 0, 1), quaternion(0, 0, 0, 0).exp()));
    // Because w is ignored, (0, 0, 0, 3) acts as a zero logarithm, and any power of it is the
    // identity.
    EXPECT_TRUE(nearQ(quaternion(0, 0, 0, 1), quaternion(0, 0, 0, 3).pow(2)));
    EXPECT_TRUE(nearQ(quaternion(0.5f, 0, 0, 0), quaternion(0.5f, 0, 0, 1).log()));  // w = 1: kept
}
