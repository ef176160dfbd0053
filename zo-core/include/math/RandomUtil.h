#ifndef MATH_RANDOMUTIL_H
#define MATH_RANDOMUTIL_H

#include <math/float3.h>

namespace math {

/**
 * Random values and point samplers over the process-wide rand(), which the
 * script interpreter's math.random shares; the engine never seeds it. Each
 * sampler's order of draws is part of its result: a seed gives the same
 * points. The radii follow u^2 (disk) and u^3 (sphere) from the outer
 * radius toward the inner one, so samples gather near the outer radius.
 */
class RandomUtil {
public:
    /** rand() * 2^-31 as a float in [0, 1). */
    static float random();
    /** The float of raw * 2^-31 for a rand() value, kept below 1. */
    static float toUnitFloat(int raw);

    /** min + u (max - min). */
    static float getRandom(float min, float max);

    static float3 getPointOnLine(const float3& a, const float3& b);
    static float2 getPointOnLine(const float2& a, const float2& b);
    /** The first draw goes to z, the last to x. */
    static float3 getPointInBox(const float3& min, const float3& max);
    /** The first draw goes to y. */
    static float2 getPointInBox(const float2& min, const float2& max);
    /** o + u2 e1 + u1 e2: the first draw scales the second edge. */
    static float3 getPointOnRectangle(const float3& o, const float3& e1, const float3& e2);
    static float2 getPointOnRectangle(const float2& o, const float2& e1, const float2& e2);
    /** o + s e1 + t e2, with (s, t) reflected to (1 - s, 1 - t) when s + t >= 1. */
    static float3 getPointOnTriangle(const float3& o, const float3& e1, const float3& e2);
    static float2 getPointOnTriangle(const float2& o, const float2& e1, const float2& e2);

    /** u1 for the radius, u2 for the angle. */
    static void getPointOnDisk(float rIn, float rOut, float* x, float* y);
    /** (x, y, 0). */
    static float3 getPointOnDisk(float rIn, float rOut);
    static float2 getPointOnDisk(const float2& centre, float rIn, float rOut);
    /** The disk in the plane through centre with the given normal. */
    static float3 getPointOnDisk(const float3& centre, const float3& normal, float rIn, float rOut);

    /** The disk (two draws) across the axis from a to b, then the position along it. */
    static float3 getPointInCylinder(const float3& a, const float3& b, float rIn, float rOut);
    /** The disk (two draws), then z in [0, height). */
    static float3 getPointInCylinder(float height, float rIn, float rOut);
    /** u1 for z, u2 for the angle, u3 for the radius. */
    static float3 getPointInSphere(float rIn, float rOut);
};

} // namespace math

#endif
