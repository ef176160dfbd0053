#ifndef HGR_VIEWFRUSTUM_H
#define HGR_VIEWFRUSTUM_H

#include <math/float3x4.h>
#include <math/float4.h>

namespace hgr {

/**
 * Projection parameters of a camera looking along its +Z, and the plane
 * tests that cull against them. Planes are (n, w) with n pointing out: a
 * point p lies outside when n.p + w > 0. Each test starts with the plane
 * that rejected last time, since neighbouring frames reject alike.
 */
class ViewFrustum {
public:
    /** Plane indices run from 0 to PLANES - 1; a last plane outside them starts the tests at 0. */
    static const int PLANES = 6;

    ViewFrustum();

    void setVerticalFov(float radians);
    void setHorizontalFov(float radians);
    void setFront(float front) { m_front = front; }
    void setBack(float back) { m_back = back; }
    void setAspect(float aspect) { m_aspect = aspect; }

    float front() const { return m_front; }
    float back() const { return m_back; }
    float aspect() const { return m_aspect; }
    /** The stored angle, vertical or horizontal as fovIsVertical() says. */
    float fov() const { return m_fov; }
    bool fovIsVertical() const { return m_fovVertical != 0; }
    float horizontalFov() const;
    float verticalFov() const;

    /** The distance cancels out; it must not be 0. */
    static float getVerticalFov(float hfov, float distance, float aspect);
    static float getHorizontalFov(float vfov, float distance, float aspect);

    /** The size of the view at the front plane, and that plane's distance. */
    void getViewDimensions(float* width, float* height, float* depth) const;
    /** The six world-space planes of a camera whose world transform is tm. */
    void getPlanes(const math::float3x4& tm, math::float4* planes) const;

    static bool testAABox(const math::float3& min, const math::float3& max, const math::float4* planes,
                          int& lastPlane);
    static bool testOBox(const math::float3x4& tm, const math::float3& min, const math::float3& max,
                         const math::float4* planes, int& lastPlane);
    static bool testSphere(const math::float3x4& tm, float radius, const math::float4* planes, int& lastPlane);

private:
    float m_aspect;
    float m_front;
    float m_back;
    float m_fov;
    int m_fovVertical;
};

} // namespace hgr

#endif
