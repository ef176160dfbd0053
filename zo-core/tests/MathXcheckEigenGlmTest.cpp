// Cross-checks of the matrix, quaternion and projection code against Eigen and GLM.

#include "MathTestUtil.h"
#include <math/float4x4.h>
#include <math/quaternion.h>
#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <random>

using namespace math;
using mathtest::close;

namespace {

// Random samples per test; TOL is relative to max(1, the largest reference entry).
const int N = 10000;
const float TOL = 1e-5f;

using RowMajor3 = Eigen::Matrix<float, 3, 3, Eigen::RowMajor>;
using RowMajor4 = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;

// Maps our row-major array as an Eigen matrix without copying it, so Eigen can compare and
// multiply it directly.
Eigen::Map<const RowMajor3> view(const float3x3& m) { return Eigen::Map<const RowMajor3>(&m.m[0][0]); }
Eigen::Map<const RowMajor4> view(const float4x4& m) { return Eigen::Map<const RowMajor4>(&m.m[0][0]); }

template <class A, class B>
testing::AssertionResult sameMatrix(const A& ours, const B& theirs, float tol = TOL)
{
    // One scale serves the whole matrix: the tolerance grows with the largest reference entry, so
    // small entries of a large matrix get the same absolute slack.
    const float scale = std::max(1.f, theirs.cwiseAbs().maxCoeff());
    for (int i = 0; i < ours.rows(); ++i) {
        for (int j = 0; j < ours.cols(); ++j) {
            if (std::fabs(ours(i, j) - theirs(i, j)) > tol * scale)
                return testing::AssertionFailure() << "(" << i << ", " << j << "): " << ours(i, j)
                                                   << " vs " << theirs(i, j);
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult sameQuaternion(const quaternion& q, const Eigen::Quaternionf& e)
{
    if (close(q.x, e.x(), TOL) && close(q.y, e.y(), TOL) && close(q.z, e.z(), TOL) && close(q.w, e.w(), TOL))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ") vs ("
                                       << e.x() << ", " << e.y() << ", " << e.z() << ", " << e.w() << ")";
}

// Eigen's constructor takes w first; ours takes x, y, z, w.
Eigen::Quaternionf toEigen(const quaternion& q) { return Eigen::Quaternionf(q.w, q.x, q.y, q.z); }

class Random {
public:
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(m_engine); }

    quaternion unitQuaternion()
    {
        std::normal_distribution<float> g;
        return quaternion(g(m_engine), g(m_engine), g(m_engine), g(m_engine)).normalize();
    }

    float3 axis()
    {
        float3 a;
        do {
            a = float3(uniform(-2, 2), uniform(-2, 2), uniform(-2, 2));
        } while (a.x * a.x + a.y * a.y + a.z * a.z < 0.01f);
        return a;
    }

    /** Well-conditioned: random entries around a dominant diagonal. */
    float4x4 matrix()
    {
        float4x4 m;
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j)
                m.m[i][j] = uniform(-1, 1) + (i == j ? 3.f : 0.f);
        }
        return m;
    }

private:
    std::mt19937 m_engine{12345};
};

} // namespace

TEST(MathXcheckEigenGlm, QuaternionToMatrix)
{
    Random rnd;
    for (int n = 0; n < N; ++n) {
        const quaternion q = rnd.unitQuaternion();
        ASSERT_TRUE(sameMatrix(view(float3x3(q)), toEigen(q).toRotationMatrix()));
    }
}

TEST(MathXcheckEigenGlm, AxisAngleToMatrix)
{
    Random rnd;
    for (int n = 0; n < N; ++n) {
        const float3 a = rnd.axis();
        const float angle = rnd.uniform(-4, 4);
        const float3x3 ours(a, angle);
        const Eigen::Vector3f axis = Eigen::Vector3f(a.x, a.y, a.z).normalized();
        // Eigen expects a unit axis, so its axis is normalised, while glm::rotate receives the raw
        // axis.
        ASSERT_TRUE(sameMatrix(view(ours), Eigen::AngleAxisf(angle, axis).toRotationMatrix()));

        const glm::mat4 g = glm::rotate(glm::mat4(1.f), angle, glm::vec3(a.x, a.y, a.z));
        Eigen::Matrix3f fromGlm;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                fromGlm(r, c) = g[c][r];  // GLM indexes [column][row]
        }
        ASSERT_TRUE(sameMatrix(view(ours), fromGlm));
    }
}

TEST(MathXcheckEigenGlm, MatrixToQuaternionUpToSign)
{
    Random rnd;
    for (int n = 0; n < N; ++n) {
        const float3x3 m(rnd.unitQuaternion());
        const quaternion ours(m);
        Eigen::Quaternionf e(RowMajor3(view(m)));
        // q and -q describe the same rotation, so Eigen's result is flipped onto our sign before
        // the comparison.
        if (e.coeffs().dot(toEigen(ours).coeffs()) < 0)
            e.coeffs() = -e.coeffs();
        ASSERT_TRUE(sameQuaternion(ours, e));
    }
}

TEST(MathXcheckEigenGlm, QuaternionProduct)
{
    Random rnd;
    for (int n = 0; n < N; ++n) {
        const quaternion a = rnd.unitQuaternion();
        const quaternion b = rnd.unitQuaternion();
        ASSERT_TRUE(sameQuaternion(a * b, toEigen(a) * toEigen(b)));
    }
}

TEST(MathXcheckEigenGlm, SlerpWherePathsAgree)
{
    // Eigen flips the sign for a negative dot product and ours does not, so only
    // pairs with a positive dot product are compared.
    Random rnd;
    int compared = 0;
    for (int n = 0; n < N; ++n) {
        const quaternion a = rnd.unitQuaternion();
        const quaternion b = rnd.unitQuaternion();
        const float t = rnd.uniform(0, 1);
        if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w <= 0)
            continue;
        ++compared;
        ASSERT_TRUE(sameQuaternion(a.slerp(t, b), toEigen(a).slerp(t, toEigen(b))));
    }
    // By symmetry about half of random pairs have a positive dot product, so more than N/3 shows
    // the filter did not drop most cases.
    EXPECT_GT(compared, N / 3);
}

TEST(MathXcheckEigenGlm, Matrix4ProductDeterminantInverse)
{
    Random rnd;
    for (int n = 0; n < N; ++n) {
        const float4x4 a = rnd.matrix();
        const float4x4 b = rnd.matrix();
        const Eigen::Matrix4f ea = view(a), eb = view(b);
        ASSERT_TRUE(sameMatrix(view(a * b), ea * eb));
        // The determinant is compared with close, which is relative for values above 1.
        ASSERT_TRUE(close(a.determinant(), ea.determinant(), TOL)) << a.determinant() << " vs " << ea.determinant();
        ASSERT_TRUE(sameMatrix(view(a.inverse()), ea.inverse()));
    }
}

TEST(MathXcheckEigenGlm, PerspectiveAgainstGlmLeftHandedZeroToOne)
{
    Random rnd;
    for (int n = 0; n < N; ++n) {
        const float fov = rnd.uniform(0.1f, 3.f);
        const float front = rnd.uniform(0.01f, 10.f);
        const float back = front + rnd.uniform(0.1f, 1000.f);
        const float aspect = rnd.uniform(0.3f, 3.f);
        float4x4 p;
        p.setPerspectiveProjection(fov, front, back, aspect);

        // Ours takes the horizontal angle and GLM the vertical one, related by tan(fovy / 2) =
        // tan(fov / 2) / aspect.
        const float fovy = 2.f * std::atan(std::tan(fov / 2) / aspect);
        // LH_ZO means left-handed view space with depth mapped to [0, 1], that is 0 at the front
        // plane and 1 at the back plane.
        const glm::mat4 g = glm::perspectiveLH_ZO(fovy, aspect, front, back);
        Eigen::Matrix4f fromGlm;
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c)
                fromGlm(r, c) = g[c][r];
        }
        ASSERT_TRUE(sameMatrix(view(p), fromGlm)) << "fov " << fov << " front " << front << " back " << back;
    }
}
