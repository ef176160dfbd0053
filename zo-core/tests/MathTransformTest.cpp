/*
 * Tests for float3x4 affine transforms and float4x4 matrices: construction and memory layout,
 * composition and inverses, partial setters, reflection, perspective and oblique projections,
 * screen and plane projections, and text output. Each test builds matrices through the public
 * constructors and setters. It then checks them element by element with nearM, or by transforming
 * sample points and comparing with hand-derived results. someTransform supplies one fixed
 * rotation, translation and scale shared by several tests. project performs the divide by w that
 * transform(float3) on a float4x4 leaves out.
 */
#include "MathTestUtil.h"
#include <math/float4x4.h>
#include <math/quaternion.h>
#include <lang/String.h>

using namespace math;
using mathtest::near3;
using mathtest::near4;
using mathtest::nearM;
using mathtest::PI;

namespace {

float3x4 someTransform()
{
    // Rotation of 0.7 about axis (1, 2, -1), translation (3, -2, 5) and per-column scale (2, 0.5,
    // 1.5); the uneven scale means the 3x3 block is not orthonormal.
    return float3x4(float3x3(float3(1, 2, -1), 0.7f), float3(3, -2, 5), float3(2, 0.5f, 1.5f));
}

/** The projected point after division by w. */
float3 project(const float4x4& m, const float3& v)
{
    const float4 h = m * float4(v, 1);
    // Example: h = (2, 4, 6, 2) projects to (1, 2, 3).
    return float3(h.x / h.w, h.y / h.w, h.z / h.w);
}

} // namespace

TEST(MathFloat3x4, LayoutAndConstruction)
{
    const float3x4 id(1.f);
    EXPECT_TRUE(nearM(float3x4(float3x3(1.f), float3(0, 0, 0)).m, id.m));

    const float3x4 t(float3x3(2.f), float3(7, 8, 9));
    // Storage is row-major with the translation in the last column: each row holds four floats, so
    // the translation components sit at indices 3, 7 and 11.
    const float* f = reinterpret_cast<const float*>(&t);
    EXPECT_EQ(7.f, f[3]);
    EXPECT_EQ(8.f, f[7]);
    EXPECT_EQ(9.f, f[11]);

    // Columns of R are scaled by S.
    const float3x3 r(float3(0, 0, 1), PI / 2);
    const float3x4 s(r, float3(1, 1, 1), float3(2, 3, 4));
    for (int i = 0; i < 3; ++i) {
        // Element (i, j) equals R(i, j) times scale j, so the block is R * diag(S) and column j
        // carries factor S[j].
        EXPECT_FLOAT_EQ(r.m[i][0] * 2, s.m[i][0]);
        EXPECT_FLOAT_EQ(r.m[i][1] * 3, s.m[i][1]);
        EXPECT_FLOAT_EQ(r.m[i][2] * 4, s.m[i][2]);
    }
    // scale() recovers (2, 3, 4) from a block in which the rotation has already been mixed into
    // the columns.
    EXPECT_TRUE(near3(float3(2, 3, 4), s.scale()));

    const quaternion q(float3(0.6f, 0, 0.8f), 1.1f);
    // A quaternion and the float3x3 built from it must give the same matrix, both with and without
    // the scale argument.
    EXPECT_TRUE(nearM(float3x4(float3x3(q), float3(1, 2, 3), float3(2, 3, 4)).m,
                      float3x4(q, float3(1, 2, 3), float3(2, 3, 4)).m));
    EXPECT_TRUE(nearM(float3x4(float3x3(q), float3(1, 2, 3)).m, float3x4(q, float3(1, 2, 3)).m));
}

TEST(MathFloat3x4, CompositionAppliesTheRightOperandFirst)
{
    const float3x4 a = someTransform();
    const float3x4 b(float3x3(float3(0, 1, 1), -1.2f), float3(-1, 0, 2));
    const float3 v(0.5f, -3, 2);
    // Applying a * b to v equals applying b and then a, so the right operand acts first.
    EXPECT_TRUE(near3(a.transform(b.transform(v)), (a * b).transform(v)));
    EXPECT_TRUE(nearM(float3x4(1.f).m, (a * a.inverse()).m));
    EXPECT_TRUE(nearM(float3x4(1.f).m, (a.inverse() * a).m));
    // rotation() returns the whole upper-left block, scale included: with scale (2, 0.5, 1.5) its
    // determinant is 2 * 0.5 * 1.5 = 1.5, which must equal determinant3.
    EXPECT_FLOAT_EQ(a.rotation().determinant(), a.determinant3());
}

TEST(MathFloat3x4, TransformRotateAndHomogeneousPoints)
{
    const float3x4 a = someTransform();
    const float3 v(1, 2, 3);
    // Reads the translation straight out of column 3 of the row-major array.
    const float3 t(a.m[0][3], a.m[1][3], a.m[2][3]);
    EXPECT_TRUE(near3(a.rotate(v) + t, a.transform(v)));
    EXPECT_TRUE(near3(a.rotation() * v, a.rotate(v)));

    const float4 p = a * float4(v, 2);  // (R v + 2 T, 2)
    EXPECT_TRUE(near4(float4(a.rotate(v) + t * 2, 2), p));
    // A w of 0 marks a direction, so the translation drops out.
    const float4 d = a.transform(float4(v, 0));
    EXPECT_TRUE(near4(float4(a.rotate(v), 0), d));

    float3 out;
    // The out-parameter forms must match the forms that return a value.
    a.transform(v, &out);
    EXPECT_TRUE(near3(a.transform(v), out));
    float3x3 r;
    a.getRotation(&r);
    EXPECT_TRUE(nearM(a.rotation().m, r.m));
}

TEST(MathFloat3x4, SettersReplaceOnlyTheirPart)
{
    float3x4 a = someTransform();
    a.setTranslation(float3(-1, -2, -3));
    EXPECT_EQ(-2.f, a.m[1][3]);
    // setRotation replaces only the 3x3 block and keeps the translation (-1, -2, -3) set above.
    a.setRotation(float3(0, 0, 1), PI / 2);
    EXPECT_EQ(-3.f, a.m[2][3]);
    // Axis-angle +pi/2 about z sends (1, 0, 0) to (0, 1, 0); adding the translation gives (-1, -1,
    // -3).
    EXPECT_TRUE(near3(float3(-1, -1, -3), a.transform(float3(1, 0, 0))));
    a.setRotation(quaternion(float3(0, 0, 1), PI / 2));  // the opposite sense
    // The quaternion form sends (1, 0, 0) to (0, -1, 0) instead, giving (-1, -3, -3).
    EXPECT_TRUE(near3(float3(-1, -3, -3), a.transform(float3(1, 0, 0))));
    a.setRotation(float3x3(2.f));
    // A uniform 2 block maps (1, 0, 0) to (2, 0, 0), so the result is (1, -2, -3).
    EXPECT_TRUE(near3(float3(1, -2, -3), a.transform(float3(1, 0, 0))));
}

TEST(MathFloat3x4, ReflectionAndOrthonormalInverse)
{
    float3x4 m;
    // The plane (0, 1, 0, -2) is y - 2 = 0, that is y = 2.
    m.setReflection(float4(0, 1, 0, -2));
    // Reflecting y = 7.5 across y = 2 gives 2 - 5.5 = -3.5, written here as 4 - 7.5; the next
    // check shows that points on the plane stay fixed.
    EXPECT_TRUE(near3(float3(3, 4 - 7.5f, -1), m.transform(float3(3, 7.5f, -1))));
    EXPECT_TRUE(near3(float3(0, 2, 0), m.transform(float3(0, 2, 0))));

    const float3x3 r(float3(1, 1, 0), 0.9f);
    const float3 t(4, -5, 6);
    float3x4 inv;
    // Builds the inverse of the rigid transform (r, t) directly; multiplying it by float3x4(r, t)
    // must give the identity.
    inv.setInverseOrthonormalTransform(r, t);
    EXPECT_TRUE(nearM(float3x4(1.f).m, (inv * float3x4(r, t)).m));
}

TEST(MathFloat3x4, SingularInverseIsNotFinite)
{
    EXPECT_TRUE(someTransform().finite());
    // A zero matrix has no inverse; the test only requires that inverse() then yields a non-finite
    // result.
    EXPECT_FALSE(float3x4(0.f).inverse().finite());
}

TEST(MathFloat4x4, ConversionsAndProducts)
{
    const float3x4 a = someTransform();
    const float4x4 m(a);
    // Widening a float3x4 appends the row (0, 0, 0, 1), and converting back drops that row without
    // changing anything else.
    EXPECT_TRUE(m.m[3][0] == 0 && m.m[3][1] == 0 && m.m[3][2] == 0 && m.m[3][3] == 1);
    EXPECT_TRUE(nearM(a.m, float3x4(m).m));
    EXPECT_TRUE(nearM(m.m, float4x4(a.rotation(), float3(a.m[0][3], a.m[1][3], a.m[2][3])).m));

    const float3x4 b(float3x3(float3(2, 0, 1), 2.f), float3(0, 1, 0));
    // Multiplying a float4x4 by a float3x4 must equal multiplying by the widened matrix, and
    // widening the float3x4 product must agree as well.
    EXPECT_TRUE(nearM((m * float4x4(b)).m, (m * b).m));
    EXPECT_TRUE(nearM(float4x4(a * b).m, (m * b).m));

    const float3 v(1, -1, 0.5f);
    EXPECT_TRUE(near4(float4(a.transform(v), 1), m * float4(v, 1)));
    EXPECT_TRUE(near3(a.transform(v), m.transform(v)));
    EXPECT_TRUE(near3(a.rotate(v), m.rotate(v)));
    EXPECT_TRUE(nearM(a.rotation().m, m.rotation().m));
    EXPECT_TRUE(near3(float3(a.m[0][3], a.m[1][3], a.m[2][3]), m.translation()));
    EXPECT_EQ(m.m[1][2], m.transpose().m[2][1]);
}

TEST(MathFloat4x4, DeterminantAndInverse)
{
    // A diagonal of 2 in four dimensions has determinant 2^4 = 16.
    EXPECT_FLOAT_EQ(16.f, float4x4(2.f).determinant());
    const float3x4 a = someTransform();
    // With last row (0, 0, 0, 1), the 4x4 determinant of the widened matrix reduces to that of its
    // 3x3 block.
    EXPECT_FLOAT_EQ(a.determinant3(), float4x4(a).determinant());
    EXPECT_TRUE(nearM(float4x4(a.inverse()).m, float4x4(a).inverse().m));

    float4x4 p;
    // The arguments are field of view, front plane, back plane and aspect. This projection's last
    // row is not (0, 0, 0, 1), yet it must still invert to the identity.
    p.setPerspectiveProjection(1.f, 0.5f, 50, 1.5f);
    EXPECT_TRUE(nearM(float4x4(1.f).m, (p * p.inverse()).m));
    EXPECT_FALSE(float4x4(0.f).inverse().finite());
}

TEST(MathFloat4x4, SettersKeepTheRest)
{
    float4x4 m;
    m.setPerspectiveProjection(1.f, 1, 10, 1);
    // setTranslation writes only column 3 of rows 0 to 2, so the projection's m[3][2] = 1
    // survives.
    m.setTranslation(float3(1, 2, 3));
    EXPECT_EQ(3.f, m.m[2][3]);
    EXPECT_EQ(1.f, m.m[3][2]);
    m.setRotation(float3(0, 1, 0), PI);
    // A rotation of pi about y sends x to -x, and the projection row is again left alone.
    EXPECT_TRUE(near3(float3(-1, 0, 0), m.rotate(float3(1, 0, 0))));
    EXPECT_EQ(1.f, m.m[3][2]);
    m.setRotation(float3x3(3.f));
    EXPECT_EQ(3.f, m.m[1][1]);
    // The translation's y = 2 survives the later setRotation.
    EXPECT_EQ(2.f, m.m[1][3]);
}

TEST(MathFloat4x4, PerspectiveProjection)
{
    float4x4 p;
    p.setPerspectiveProjection(PI / 2, 1, 100, 1);
    // For fov pi/2, front 1, back 100 and aspect 1: x and y scale are 1 / tan(pi/4) = 1, the depth
    // row is back / (back - front) = 100/99 with offset -front * back / (back - front) = -100/99,
    // and the w row copies z.
    float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 100.f / 99, -100.f / 99}, {0, 0, 1, 0}};
    EXPECT_TRUE(nearM(expected, p.m));
    // Depth maps to 0 at the front plane z = 1 and to 1 at the back plane: (100/99 * 100 - 100/99)
    // / 100 = 1.
    EXPECT_NEAR(0.f, project(p, float3(0, 0, 1)).z, 1e-6f);
    EXPECT_FLOAT_EQ(1.f, project(p, float3(0, 0, 100)).z);
    EXPECT_FLOAT_EQ(0.5f, project(p, float3(0.5f, 0, 1)).x);

    // transform(float3) applies rows 0-2 without dividing by w.
    EXPECT_TRUE(near3(float3(2, 4, 2 * 100.f / 99 - 100.f / 99), p.transform(float3(2, 4, 2))));

    float4x4 q;
    // -pi/2 yields the same matrix as pi/2, so the sign of the angle has no effect.
    q.setPerspectiveProjection(-PI / 2, 1, 100, 1);
    EXPECT_TRUE(nearM(p.m, q.m));

    p.setPerspectiveProjection(1.2f, 0.1f, 30, 16.f / 9);
    // The x scale is 1 / tan(fov / 2) = 1 / tan(0.6), and the y scale is that times the aspect
    // 16/9, so fov is the horizontal angle.
    EXPECT_FLOAT_EQ(p.m[0][0] * 16.f / 9, p.m[1][1]);
    EXPECT_FLOAT_EQ(1.f / std::tan(0.6f), p.m[0][0]);
}

TEST(MathFloat4x4, ObliqueNearPlaneMapsToMinusOne)
{
    float4x4 p;
    p.setPerspectiveProjection(1.1f, 0.5f, 80, 1.3f);
    // The oblique change may alter only the depth row 2; rows 0, 1 and 3 must stay bit-for-bit
    // equal to before.
    const float4x4 before = p;
    // View-space plane y = 0.3 z - 2 (cx y + ... + cw = 0), facing the camera's far side.
    const float4 c(0.1f, 1, -0.3f, 2);
    p.setObliqueClippingPlanes(c);
    for (int r : {0, 1, 3}) {
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(before.m[r][j], p.m[r][j]);
    }
    const float3 onPlane[] = {float3(0, -2 + 0.3f * 5, 5), float3(3, 0, 10), float3(-4, 1, 20)};
    for (float3 v : onPlane) {
        // Solves y from 0.1 x + y - 0.3 z + 2 = 0 so that the point lies exactly on the plane; for
        // example (3, y, 10) gives y = -(0.3 - 3 + 2) = 0.7.
        v.y = -(c.x * v.x + c.z * v.z + c.w) / c.y;
        // Points on the clipping plane must reach depth -1 after the divide by w.
        EXPECT_NEAR(-1.f, project(p, v).z, 1e-5f);
    }
}

TEST(MathFloat4x4, ScreenTransformFillsTheListedElements)
{
    float4x4 s;
    s.setScreenTransform(2, 3, 4, 0.25f, 0.75f, 10, 20);
    // The expected matrix puts 6 and 8 on the x and y diagonal, depth scale 0.5 = 0.75 - 0.25 with
    // offset 0.25, and x and y offsets 10 and 20.
    const float expected[4][4] = {{6, 0, 0, 10}, {0, 8, 0, 20}, {0, 0, 0.5f, 0.25f}, {0, 0, 0, 1}};
    EXPECT_TRUE(nearM(expected, s.m));
    // (1, 1, 1) becomes (6 + 10, 8 + 20, 0.5 + 0.25) = (16, 28, 0.75).
    EXPECT_TRUE(near3(float3(16, 28, 0.75f), s.transform(float3(1, 1, 1))));
}

TEST(MathFloat4x4, PlaneProjectionsLandOnThePlane)
{
    const float3 n = normalize0(float3(0.2f, 1, -0.1f));
    const float3 p(1, -0.5f, 2);
    // d0 = n . p is the plane offset, so a point s lies on the plane exactly when n . s equals d0.
    const float d0 = n.x * p.x + n.y * p.y + n.z * p.z;
    const float3 points[] = {float3(0, 3, 0), float3(2, 1, -1), float3(-3, 5, 4)};

    float4x4 shadow;
    const float3 light(1, 10, 1);
    shadow.setPointPlaneProjection(light, n, p);
    // The w row of the point-light projection depends on the plane normal, which is why this entry
    // is -n.y.
    EXPECT_EQ(-n.y, shadow.m[3][1]);
    for (const float3& v : points) {
        const float3 s = project(shadow, v);
        EXPECT_NEAR(d0, n.x * s.x + n.y * s.y + n.z * s.z, 1e-4f);
        // On the line from the light through the point.
        const float3 a = v - light, b = s - light;
        // A zero cross product means a and b are parallel, so the light, v and its shadow are
        // collinear; the looser 1e-3 absorbs error from the divide by w.
        EXPECT_TRUE(near3(float3(0, 0, 0), float3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z,
                                                  a.x * b.y - a.y * b.x), 1e-3f));
    }

    float4x4 direct;
    const float3 dir(0.3f, -1, 0.2f);
    direct.setDirectPlaneProjection(dir, n, p);
    // The direction projection is affine: its bottom row starts with 0, unlike the point-light
    // case.
    EXPECT_EQ(0.f, direct.m[3][0]);
    for (const float3& v : points) {
        const float3 s = project(direct, v);
        EXPECT_NEAR(d0, n.x * s.x + n.y * s.y + n.z * s.z, 1e-4f);
        const float3 a = s - v;
        // s - v parallel to dir means each point moves along the projection direction.
        EXPECT_TRUE(near3(float3(0, 0, 0), float3(a.y * dir.z - a.z * dir.y, a.z * dir.x - a.x * dir.z,
                                                  a.x * dir.y - a.y * dir.x), 1e-4f));
    }
}

TEST(MathFloat4x4, ToStringForms)
{
    EXPECT_STREQ("/         1,          0,          0,          5\\\n"
                 "|         0,          1,          0,          6|\n"
                 "\\         0,          0,          1,       -7.5/",
                 toString(float3x4(float3x3(1.f), float3(5, 6, -7.5f))).c_str());
    EXPECT_STREQ("/         2,          0,          0,          0\\\n"
                 "|         0,          2,          0,          0|\n"
                 "|         0,          0,          2,          0|\n"
                 "\\         0,          0,          0,          2/",
                 toString(float4x4(2.f)).c_str());
}
