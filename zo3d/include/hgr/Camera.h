#ifndef HGR_CAMERA_H
#define HGR_CAMERA_H

#include <hgr/LightSorter.h>
#include <hgr/ViewFrustum.h>
#include <hgr/Visual.h>
#include <math/float4x4.h>

namespace hgr {

/**
 * The node a scene is drawn from. One render gathers the camera's whole
 * tree, caches every world transform (a node's transformIndex() names its
 * entry), culls the visuals against the frustum, orders them by depth and
 * draws priority by priority: even priorities front to back, odd ones back
 * to front.
 */
class Camera : public Node {
public:
    enum ProjectionType {
        PROJECTION_PERSPECTIVE = 0,
        PROJECTION_ORTHOGRAPHIC = 1,
        PROJECTION_CUSTOM = 2,
    };

    /** Counters of the last culling pass. */
    struct Statistics {
        int testedVisuals = 0;
        int renderedVisuals = 0;

        void reset() { testedVisuals = renderedVisuals = 0; }
    };

    /** Scratch that visuals reuse between draws, so drawing allocates nothing once grown. */
    struct TempBuffers {
        lang::Array<math::float4x4> boneMatrices;
        lang::Array<math::float4x4*> matrixPointers;
    };

    /** A visible visual and its depth in front of the camera. */
    struct VisualSorter {
        Visual* visual;
        float key;

        bool operator<(const VisualSorter& other) const { return key < other.key; }
    };

    /**
     * While it lives, the camera's stored angle f is s * f + b with (s, b)
     * the context's field-of-view scale and bias; put back on every exit.
     */
    class AdjustedFov {
    public:
        AdjustedFov(Camera* camera, gr::Context* context);
        ~AdjustedFov();
        AdjustedFov(const AdjustedFov&) = delete;
        AdjustedFov& operator=(const AdjustedFov&) = delete;

    private:
        Camera* m_camera;
        float m_fov;
        bool m_vertical;

        void set(float fov);
    };

    Camera();
    /** The node part, the frustum, the matrices and the projection type; the work arrays start empty. */
    Camera(const Camera& other);

    Node* clone() const override;

    void setPerspectiveProjection() { m_projectionType = PROJECTION_PERSPECTIVE; }
    void setOrthographicProjection() { m_projectionType = PROJECTION_ORTHOGRAPHIC; }
    void setCustomProjection(const math::float4x4& projection);
    ProjectionType projectionType() const { return ProjectionType(m_projectionType); }

    float front() const { return m_frustum.front(); }
    float back() const { return m_frustum.back(); }
    void setFront(float front) { m_frustum.setFront(front); }
    void setBack(float back) { m_frustum.setBack(back); }
    float horizontalFov() const { return m_frustum.horizontalFov(); }
    float verticalFov() const { return m_frustum.verticalFov(); }
    void setHorizontalFov(float radians) { m_frustum.setHorizontalFov(radians); }
    void setVerticalFov(float radians) { m_frustum.setVerticalFov(radians); }
    const ViewFrustum& frustum() const { return m_frustum; }

    /** The inverse of the current world transform, computed afresh. */
    math::float3x4 viewTransform() const;
    /** Negates the X axis of the local transform. */
    void mirrorXAxis();

    /** Caches the world transform of each node; a node's parent must come before it. Sets the matrices below. */
    void cacheTransforms(gr::Context* context, const lang::Array<Node*>& nodes);
    /** The enabled visuals of nodes that may be seen, nearest first. */
    void cullVisuals(const lang::Array<Node*>& nodes, lang::Array<Visual*>& visuals);
    /** Draws the priorities within [minPriority, maxPriority]; visuals may ask for lights meanwhile. */
    void render(gr::Context* context, int minPriority, int maxPriority, const lang::Array<Visual*>& visuals,
                const lang::Array<int>& priorities, LightSorter* lights);
    /** Gathers, culls and draws the camera's whole tree, priorities -100 to 100. */
    void render(gr::Context* context);

    /** The eight lights nearest to point during a render; none outside one. */
    const lang::Array<Light*>& getLightsSortedByDistance(const math::float3& point) const;

    /**
     * The cached world transform of a node the last cacheTransforms
     * gathered; null for any other node (another tree, another camera's
     * cache), so callers never read an entry that is not theirs.
     */
    const math::float3x4* cachedTransform(const Node* node) const;

    const lang::Array<math::float3x4>& worldTransforms() const { return m_worldTransforms; }
    /** The camera's world transform and its inverse as cached. */
    const math::float3x4& cachedWorldTransform() const { return m_worldTm; }
    const math::float3x4& cachedViewTransform() const { return m_viewTm; }
    const math::float4x4& viewProjectionTransform() const { return m_viewProjTm; }
    const math::float4x4& projectionTransform() const { return m_projectionTm; }
    TempBuffers& tempBuffers() { return m_tempBuffers; }
    const Statistics& statistics() const { return m_statistics; }

private:
    Statistics m_statistics;
    ViewFrustum m_frustum;
    math::float3x4 m_worldTm;
    math::float3x4 m_viewTm;
    math::float4x4 m_projectionTm;
    math::float4x4 m_viewProjTm;
    TempBuffers m_tempBuffers;
    lang::Array<math::float3x4> m_worldTransforms;
    /** The node of each cached transform, so lookups can tell a stale index. */
    lang::Array<const Node*> m_transformOwners;
    lang::Array<Node*> m_nodes;
    lang::Array<Visual*> m_visuals;
    lang::Array<gr::Shader*> m_shaders;
    lang::Array<int> m_priorities;
    LightSorter m_lightSorter;
    LightSorter* m_currentLights;
    lang::Array<VisualSorter> m_visualSorters;
    int m_projectionType;

    bool visible(Visual* visual, const math::float3x4& world, const math::float4* planes) const;
};

} // namespace hgr

#endif
