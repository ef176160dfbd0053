/*
 * Computes a camera view volume's angles, near-plane size and six bounding planes, and tests
 * spheres and axis-aligned or oriented boxes against those planes. The frustum stores one angle in
 * m_fov plus a flag saying whether it is vertical, and derives the other angle from the aspect
 * ratio when asked. getPlanes turns a camera transform into six plane vectors, and the static
 * tests take that array and a caller-held lastPlane index. Each test tries lastPlane first and
 * returns false as soon as one plane has the whole shape on its outer side. It then stores that
 * plane in lastPlane, so the next test of the same object starts with it.
 */
#include <hgr/ViewFrustum.h>

#include "VectorOps.h"

#include <algorithm>
#include <cmath>

namespace hgr {

namespace {

/** -1 when the sign bit is set (-0 included), else +1. */
float signOf(float v) {
    return std::signbit(v) ? -1.f : 1.f;
}

/** The plane tried first: lastPlane, or 0 when it names no plane. */
int firstPlane(int lastPlane) {
    // Any value outside 0 to PLANES-1, such as a negative one, falls back to plane 0.
    return lastPlane >= 0 && lastPlane < ViewFrustum::PLANES ? lastPlane : 0;
}

/** 0-5 with lastPlane swapped into first place. */
void planeOrder(int lastPlane, int (&order)[ViewFrustum::PLANES]) {
    for (int i = 0; i < ViewFrustum::PLANES; ++i)
        order[i] = i;
    // Example: lastPlane 3 gives the order 3,1,2,0,4,5; an out-of-range value swaps 0 with itself
    // and keeps 0 to 5.
    std::swap(order[0], order[firstPlane(lastPlane)]);
}

} // namespace

// The stored angle is vertical, derived from a horizontal 1.57 rad at aspect 1.33, which gives
// about 1.289 rad.
ViewFrustum::ViewFrustum()
    : m_aspect(1.33f), m_front(1), m_back(10000), m_fov(getVerticalFov(1.57f, 10000, 1.33f)), m_fovVertical(1) {}

void ViewFrustum::setVerticalFov(float radians) {
    m_fov = radians;
    m_fovVertical = 1;
}

void ViewFrustum::setHorizontalFov(float radians) {
    m_fov = radians;
    m_fovVertical = 0;
}

float ViewFrustum::horizontalFov() const {
    // The distance argument cancels inside the conversion, so m_front only scales an intermediate
    // size and does not change the angle.
    return m_fovVertical ? getHorizontalFov(m_fov, m_front, m_aspect) : m_fov;
}

float ViewFrustum::verticalFov() const {
    return m_fovVertical ? m_fov : getVerticalFov(m_fov, m_front, m_aspect);
}

// Half the width at the distance, divided by aspect, is half the height, so the result is
// 2*atan(tan(hfov/2)/aspect). Example: hfov 1.57 and aspect 1.33 give tan 0.9996, then 0.7516,
// then about 1.289 rad.
float ViewFrustum::getVerticalFov(float hfov, float distance, float aspect) {
    const float width = 2 * distance * std::tan(hfov / 2);
    return 2 * std::atan(width / aspect * 0.5f / distance);
}

// The inverse of getVerticalFov is 2*atan(tan(vfov/2)*aspect); 1.289 rad at aspect 1.33 returns
// about 1.57.
float ViewFrustum::getHorizontalFov(float vfov, float distance, float aspect) {
    const float height = 2 * distance * std::tan(vfov / 2);
    return 2 * std::atan(height * aspect * 0.5f / distance);
}

// The width is 2*front*|tan(h/2)|, the near plane's width; the height follows from the aspect, and
// the depth is the near distance itself.
void ViewFrustum::getViewDimensions(float* width, float* height, float* depth) const {
    *width = 2 * m_front / std::fabs(1 / std::tan(horizontalFov() / 2));
    *height = *width / m_aspect;
    *depth = m_front;
}

// planes needs room for PLANES entries, in the order left, right, near, far, top, bottom. Column 3
// of tm is the eye and column 2 the forward axis. The tests below count dot(normal, p) + w > 0 as
// a plane's outer side.
void ViewFrustum::getPlanes(const math::float3x4& tm, math::float4* planes) const {
    const float h = horizontalFov();
    const float v = verticalFov();
    const math::float3 eye = column(tm, 3);
    const math::float3 z = column(tm, 2);
    const math::float3 xAxis(1, 0, 0);
    const math::float3 yAxis(0, 1, 0);
    // The side planes pass through the eye; their normals are the x axis turned about y by half
    // the horizontal angle, then rotated by tm.
    planes[0].setPlane(tm.rotate(math::float3(-1, 0, 0).rotate(yAxis, -h / 2)), eye);
    planes[1].setPlane(tm.rotate(math::float3(1, 0, 0).rotate(yAxis, h / 2)), eye);
    // The near plane faces back along -z at distance m_front, and the far plane faces +z at
    // m_back.
    planes[2].setPlane(-z, eye + z * m_front);
    planes[3].setPlane(z, eye + z * m_back);
    // The top and bottom planes work like the sides, turning the y axis about x by half the
    // vertical angle.
    planes[4].setPlane(tm.rotate(math::float3(0, 1, 0).rotate(xAxis, -v / 2)), eye);
    planes[5].setPlane(tm.rotate(math::float3(0, -1, 0).rotate(xAxis, v / 2)), eye);
}

bool ViewFrustum::testAABox(const math::float3& min, const math::float3& max, const math::float4* planes,
                            int& lastPlane) {
    // The box is handled as a centre and half-extents so that the corner choice below is a
    // per-axis sign flip.
    const math::float3 centre = (min + max) * 0.5f;
    const math::float3 half = (max - min) * 0.5f;
    int order[PLANES];
    planeOrder(lastPlane, order);
    for (int index : order) {
        const math::float4& plane = planes[index];
        const math::float3 n = plane.xyz();
        // This is the corner furthest toward the plane's inner side; if even it lies outside, the
        // whole box does. Example: n=(1,0,0), w=-4, centre x 5 and half 2 give a corner x of 3 and
        // 3-4=-1, so the box is not culled by this plane.
        const math::float3 nearest =
            centre - math::float3(signOf(n.x) * half.x, signOf(n.y) * half.y, signOf(n.z) * half.z);
        // True means only that no single plane rejected the box; a box near a frustum corner can
        // pass while lying outside.
        if (dot(n, nearest) + plane.w > 0) {
            lastPlane = index;
            return false;
        }
    }
    return true;
}

bool ViewFrustum::testOBox(const math::float3x4& tm, const math::float3& min, const math::float3& max,
                           const math::float4* planes, int& lastPlane) {
    const math::float3 half = (max - min) * 0.5f;
    math::float3x3 scale(0);
    scale.m[0][0] = half.x;
    scale.m[1][1] = half.y;
    scale.m[2][2] = half.z;
    // The box matrix has half-extent axes in world space as columns 0 to 2 and the world centre as
    // column 3.
    const math::float3x4 box = tm * math::float3x4(scale, (min + max) * 0.5f);
    const math::float3 axes[3] = {column(box, 0), column(box, 1), column(box, 2)};
    const math::float3 centre = column(box, 3);
    int order[PLANES];
    planeOrder(lastPlane, order);
    for (int index : order) {
        const math::float4& plane = planes[index];
        const math::float3 n = plane.xyz();
        math::float3 nearest = centre;
        for (const math::float3& axis : axes)
            nearest = nearest - axis * signOf(dot(n, axis));
        if (dot(n, nearest) + plane.w > 0) {
            lastPlane = index;
            return false;
        }
    }
    return true;
}

bool ViewFrustum::testSphere(const math::float3x4& tm, float radius, const math::float4* planes, int& lastPlane) {
    float largest = 0;
    bool unit = true;
    for (int c = 0; c < 3; ++c) {
        const math::float3 axis = column(tm, c);
        const float lengthSquared = dot(axis, axis);
        // A non-unit axis is any whose squared length differs from 1 by more than 1e-5; the radius
        // then grows by the longest axis. Example: axis lengths 1, 2, 1 give largest 4 and r =
        // 2*radius.
        unit = unit && std::fabs(lengthSquared - 1) <= 1e-5f;
        largest = std::max(largest, lengthSquared);
    }
    const float r = unit ? radius : radius * std::sqrt(largest);
    const math::float3 centre = column(tm, 3);
    const int first = firstPlane(lastPlane);
    for (int i = 0; i < PLANES; ++i) {
        // The order here rotates rather than swaps: lastPlane 4 gives 4,5,0,1,2,3.
        const int index = (first + i) % PLANES;
        if (dot(planes[index].xyz(), centre) + planes[index].w > r) {
            lastPlane = index;
            return false;
        }
    }
    return true;
}

} // namespace hgr
