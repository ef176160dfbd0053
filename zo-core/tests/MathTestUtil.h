/*
 * Tolerance helpers that the math tests use to compare floats, vectors, quaternions and fixed-size
 * matrices. Each helper returns a gtest AssertionResult, so EXPECT_TRUE prints the values that did
 * not match. Every vector and matrix check reduces to calling close on each component with one
 * shared tolerance, and nearQ reuses near4 by packing the quaternion's x, y, z and w.
 */
#ifndef MATH_TESTUTIL_H
#define MATH_TESTUTIL_H

// Comparisons shared by the math tests.

#include <math/float4x4.h>
#include <math/quaternion.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace mathtest {

/** |a - b| <= tol * max(1, |b|): relative for large values, absolute near zero. */
inline bool close(float a, float b, float tol = 1e-5f)
{
    // Example with tol 1e-5: b = 1000 allows |a - b| up to 0.01, while b = 0.001 still allows 1e-5
    // because the scale never drops below 1.
    return std::fabs(a - b) <= tol * std::max(1.f, std::fabs(b));
}

// Passes only when all three components are close; on failure it prints both vectors in full so
// the differing component can be found.
inline testing::AssertionResult near3(const math::float3& a, const math::float3& b, float tol = 1e-5f)
{
    if (close(a.x, b.x, tol) && close(a.y, b.y, tol) && close(a.z, b.z, tol))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") != ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

inline testing::AssertionResult near4(const math::float4& a, const math::float4& b, float tol = 1e-5f)
{
    if (close(a.x, b.x, tol) && close(a.y, b.y, tol) && close(a.z, b.z, tol) && close(a.w, b.w, tol))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") != ("
                                       << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
}

// Compares component by component, so q and -q fail even though they describe the same rotation.
inline testing::AssertionResult nearQ(const math::quaternion& a, const math::quaternion& b, float tol = 1e-5f)
{
    return near4(math::float4(a.x, a.y, a.z, a.w), math::float4(b.x, b.y, b.z, b.w), tol);
}

/** Element-wise comparison of two row-major float arrays of the same shape. */
template <int R, int C>
testing::AssertionResult nearM(const float (&a)[R][C], const float (&b)[R][C], float tol = 1e-5f)
{
    // Stops at the first element outside tolerance and reports only its row and column; later
    // mismatches are not listed.
    for (int i = 0; i < R; ++i) {
        for (int j = 0; j < C; ++j) {
            if (!close(a[i][j], b[i][j], tol))
                return testing::AssertionFailure() << "element (" << i << ", " << j << "): " << a[i][j]
                                                   << " != " << b[i][j];
        }
    }
    return testing::AssertionSuccess();
}

const float PI = 3.14159265f;

} // namespace mathtest

#endif
