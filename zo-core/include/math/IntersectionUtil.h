#ifndef MATH_INTERSECTIONUTIL_H
#define MATH_INTERSECTIONUTIL_H

#include <math/float4x4.h>

namespace math {

/**
 * Geometric queries. Ray functions take an origin and a direction and accept
 * hits at t >= 0 along origin + t dir; Line functions take a segment start
 * and the vector to its end and accept only t < 1. Boxes are oriented: the
 * upper-left 3x3 of M holds the box axes as columns and column 3 its centre;
 * box-local coordinates of p are the dot products of p - centre with the axes.
 * Every t and normal pointer may be null.
 */
class IntersectionUtil {
public:
    /** Guigue-Devillers orientation-predicate test, with the coplanar case. */
    static bool testTriangleTriangleOverlap(const float2* a, const float2* b);
    static bool testTriangleTriangleOverlap(const float3* a, const float3* b);

    /** One-sided: only from the front of the plane, moving toward it. */
    static bool findRayPlaneIntersection(const float3& origin, const float3& dir, const float4& plane, float* t);
    static bool findLinePlaneIntersection(const float3& start, const float3& delta, const float4& plane, float* t);

    /** Two-sided Moller-Trumbore test; hits on an edge count. */
    static bool findRayTriangleIntersection(const float3& origin, const float3& dir, const float3& a,
                                            const float3& b, const float3& c, float* t);
    static bool findLineTriangleIntersection(const float3& start, const float3& delta, const float3& a,
                                             const float3& b, const float3& c, float* t);

    /** An origin inside the sphere hits at t = 0. */
    static bool findRaySphereIntersection(const float3& origin, const float3& dir, const float3& centre,
                                          float radius, float* t);
    static bool findLineSphereIntersection(const float3& start, const float3& delta, const float3& centre,
                                           float radius, float* t);

    /**
     * Solid cylinder of the given radius around the unit axis through centre,
     * reaching halfHeight along the axis on both sides. t is FLT_MAX when
     * nothing is hit; normal is the surface normal at the hit.
     */
    static bool findRayCylinderIntersection(const float3& origin, const float3& dir, const float3& centre,
                                            const float3& axis, float radius, float halfHeight, float* t,
                                            float3* normal);
    static bool findLineCylinderIntersection(const float3& start, const float3& delta, const float3& centre,
                                             const float3& axis, float radius, float halfHeight, float* t,
                                             float3* normal);

    /** Every box-local coordinate within [min, max]. */
    static bool testPointBox(const float3& p, const float4x4& m, const float3& min, const float3& max);
    /** Every box-local coordinate within +-halfExtents. */
    static bool testPointBox(const float3& p, const float4x4& m, const float3& halfExtents);

    /**
     * Separating-axis test of box A (half extents halfA, centred at the origin,
     * axis-aligned) against box B (half extents halfB, axes and centre from m,
     * in A's frame). Touching boxes overlap.
     */
    static bool testBoxBox(const float3& halfA, const float4x4& m, const float3& halfB);

    /**
     * The first crossing of the segment with the box surface: t and the outward
     * face normal (the axis column, not normalised). A start inside gives t = 0
     * and a zero normal. t is 1 when nothing is crossed.
     */
    static bool findLineBoxIntersection(const float3& start, const float3& delta, const float4x4& m,
                                        const float3& min, const float3& max, float* t, float3* normal);
    static bool findLineBoxIntersection(const float3& start, const float3& delta, const float4x4& m,
                                        const float3& halfExtents, float* t, float3* normal);

    /** Separating-axis test of the segment against the box. */
    static bool testLineBox(const float3& start, const float3& delta, const float4x4& m, const float3& halfExtents);
};

} // namespace math

#endif
