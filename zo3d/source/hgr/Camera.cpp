/*
 * A camera node that turns a scene into draw calls. render(context) gathers nodes and lights
 * through PipeSetup, caches world transforms, culls and depth-sorts visuals, collects shaders and
 * priorities, and then draws each priority. Its render-time changes are undone by scope guards on
 * every exit, throws included: the scaled FOV, the X-axis mirror on N3D, and the current light
 * sorter. cacheTransforms must run before cullVisuals, because culling reads the cache along with
 * m_worldTm and m_viewTm.
 */
#include <hgr/Camera.h>

#include "VectorOps.h"

#include <gr/Context.h>
#include <hgr/PipeSetup.h>

#include <algorithm>

namespace hgr {

namespace {

/** Puts the camera's render-time changes back on every exit, throws included. */
template <class Undo>
class Restore {
public:
    explicit Restore(Undo undo) : m_undo(undo) {}
    ~Restore() { m_undo(); }
    Restore(const Restore&) = delete;
    Restore& operator=(const Restore&) = delete;

private:
    Undo m_undo;
};

// Copying Restore is deleted, so returning it by value depends on C++17 guaranteed copy elision.
template <class Undo>
Restore<Undo> restoreOnExit(Undo undo) {
    return Restore<Undo>(undo);
}

} // namespace

Camera::Camera()
    : m_worldTm(1), m_viewTm(1), m_projectionTm(1), m_viewProjTm(1), m_currentLights(nullptr),
      m_projectionType(PROJECTION_PERSPECTIVE) {
    setClassId(NODE_CAMERA);
}

// The copy starts with no current lights and with empty caches and lists, since those members are
// default-initialised.
Camera::Camera(const Camera& other)
    : Node(other), m_frustum(other.m_frustum), m_worldTm(other.m_worldTm), m_viewTm(other.m_viewTm),
      m_projectionTm(other.m_projectionTm), m_viewProjTm(other.m_viewProjTm), m_currentLights(nullptr),
      m_projectionType(other.m_projectionType) {}

Node* Camera::clone() const {
    return new Camera(*this);
}

void Camera::setCustomProjection(const math::float4x4& projection) {
    m_projectionTm = projection;
    m_projectionType = PROJECTION_CUSTOM;
}

math::float3x4 Camera::viewTransform() const {
    return worldTransform().inverse();
}

// Negating the first column twice restores it exactly, which is what the mirror guard in render
// relies on.
void Camera::mirrorXAxis() {
    math::float3x4 tm = transform();
    for (int r = 0; r < 3; ++r)
        tm.m[r][0] = -tm.m[r][0];
    setTransform(tm);
}

// Returns null for a null node, or for an index from another camera or an earlier list, which
// fails the range check or the owner check.
const math::float3x4* Camera::cachedTransform(const Node* node) const {
    const int index = node ? node->transformIndex() : -1;
    if (index < 0 || index >= m_worldTransforms.size() || m_transformOwners[index] != node)
        return nullptr;
    return &m_worldTransforms[index];
}

// A node whose parent was cached earlier in the list chains onto it. For example, a parent at
// index 0 and a child at index 1 give the child world[0] * local; any other parent falls back to a
// full worldTransform().
void Camera::cacheTransforms(gr::Context* context, const lang::Array<Node*>& nodes) {
    m_worldTransforms.clear();
    m_transformOwners.clear();
    for (Node* node : nodes) {
        const Node* parent = node->parent();
        math::float3x4 world = node->transform();
        if (const math::float3x4* parentWorld = cachedTransform(parent))
            world = *parentWorld * world;
        else if (parent) // not listed before the node: no stale entry is read
            world = node->worldTransform();
        node->setTransformIndex(m_worldTransforms.size());
        m_worldTransforms.add(world);
        m_transformOwners.add(node);
    }
    // The model transform is applied only after the loop, because applying it inside would let
    // children inherit it twice through their parent's cached world.
    if (context->customModelTransformEnabled()) {
        const math::float3x4& model = context->customModelTransform();
        for (math::float3x4& world : m_worldTransforms)
            world = model * world;
    }
    m_frustum.setAspect(context->aspect());
    // The view comes from the camera's own worldTransform(), so the custom model transform never
    // moves the view.
    m_worldTm = worldTransform();
    m_viewTm = m_worldTm.inverse();
    switch (m_projectionType) {
    case PROJECTION_CUSTOM:
        context->setProjection(m_projectionTm);
        break;
    case PROJECTION_ORTHOGRAPHIC:
        context->setOrthographicProjection();
        break;
    default:
        context->setPerspectiveProjection(horizontalFov(), front(), back(), m_frustum.aspect());
        break;
    }
    // On N3D, m_viewProjTm is left as it was.
    if (context->platform() != gr::Context::PLATFORM_N3D)
        m_viewProjTm = context->projectionTransform() * m_viewTm;
}

// Orthographic cameras and infinite bounds skip the test. The visual's lastPlane goes into the box
// test, and the value that comes back is stored on the visual for its next test.
bool Camera::visible(Visual* visual, const math::float3x4& world, const math::float4* planes) const {
    if (m_projectionType == PROJECTION_ORTHOGRAPHIC || visual->boundRadius() == Visual::MAX_BOUND)
        return true;
    int lastPlane = visual->lastPlane();
    const bool inside = visual->boundInWorldSpace()
                            ? ViewFrustum::testAABox(visual->boundBoxMin(), visual->boundBoxMax(), planes, lastPlane)
                            : ViewFrustum::testOBox(world, visual->boundBoxMin(), visual->boundBoxMax(), planes,
                                                    lastPlane);
    visual->setLastPlane(lastPlane);
    return inside;
}

void Camera::cullVisuals(const lang::Array<Node*>& nodes, lang::Array<Visual*>& visuals) {
    math::float4 planes[6];
    m_frustum.getPlanes(m_worldTm, planes);
    m_visualSorters.clear();
    visuals.clear();
    m_statistics.reset();
    const math::float3 depthRow(m_viewTm.m[2][0], m_viewTm.m[2][1], m_viewTm.m[2][2]);
    for (Node* node : nodes) {
        const int classId = node->classId();
        // Only class ids from NODE_LINES to NODE_PARTICLESYSTEM count as visuals, and that range
        // is what the static_cast below depends on.
        if (!node->enabled() || classId < NODE_LINES || classId > NODE_PARTICLESYSTEM)
            continue;
        ++m_statistics.testedVisuals;
        const math::float3x4* world = cachedTransform(node);
        Visual* visual = static_cast<Visual*>(node);
        if (!world || !visible(visual, *world, planes))
            continue;
        // The sort key is the view-space z of the visual's origin: the view matrix's third row
        // dotted with the world translation, plus its translation term.
        m_visualSorters.add(VisualSorter{visual, dot(depthRow, column(*world, 3)) + m_viewTm.m[2][3]});
        ++m_statistics.renderedVisuals;
    }
    std::sort(m_visualSorters.begin(), m_visualSorters.end());
    for (const VisualSorter& sorter : m_visualSorters)
        visuals.add(sorter.visual);
}

// Priorities outside [minPriority, maxPriority] are skipped. Even priorities draw the list front
// to back and odd ones back to front; at priority 3, for example, the last visual draws first.
void Camera::render(gr::Context* context, int minPriority, int maxPriority, const lang::Array<Visual*>& visuals,
                    const lang::Array<int>& priorities, LightSorter* lights) {
    LightSorter* const previous = m_currentLights;
    const auto restore = restoreOnExit([this, previous] { m_currentLights = previous; });
    m_currentLights = lights;
    for (int priority : priorities) {
        if (priority < minPriority || priority > maxPriority)
            continue;
        if (priority % 2 == 0) {
            for (int i = 0; i < visuals.size(); ++i)
                visuals[i]->render(context, this, priority);
        } else {
            for (int i = visuals.size() - 1; i >= 0; --i)
                visuals[i]->render(context, this, priority);
        }
    }
}

// Replaces the frustum's FOV on its own axis with scale * fov + bias and restores the stored value
// in the destructor; a scale of 1 and a bias of 0 leave it unchanged.
Camera::AdjustedFov::AdjustedFov(Camera* camera, gr::Context* context)
    : m_camera(camera), m_fov(camera->m_frustum.fov()), m_vertical(camera->m_frustum.fovIsVertical()) {
    const math::float2& scaleBias = context->getFovScaleBias();
    set(scaleBias.x * m_fov + scaleBias.y);
}

Camera::AdjustedFov::~AdjustedFov() {
    set(m_fov);
}

void Camera::AdjustedFov::set(float fov) {
    if (m_vertical)
        m_camera->m_frustum.setVerticalFov(fov);
    else
        m_camera->m_frustum.setHorizontalFov(fov);
}

void Camera::render(gr::Context* context) {
    // Created before cacheTransforms, so the perspective projection uses the adjusted FOV. Guards
    // are destroyed in reverse order, which undoes the mirror before the FOV.
    const AdjustedFov adjusted(this, context);
    const bool mirrored = context->platform() == gr::Context::PLATFORM_N3D;
    const auto restore = restoreOnExit([this, mirrored] {
        if (mirrored)
            mirrorXAxis();
    });
    if (mirrored)
        mirrorXAxis();

    PipeSetup::getNodes(this, m_nodes);
    PipeSetup::getLights(m_nodes, m_lightSorter);
    cacheTransforms(context, m_nodes);
    cullVisuals(m_nodes, m_visuals);
    PipeSetup::getShaders(m_visuals, m_shaders);
    PipeSetup::getPriorities(m_shaders, m_priorities);
    render(context, -100, 100, m_visuals, m_priorities, &m_lightSorter);
}

// Gives at most 8 lights. Outside a render call there is no sorter, and a static empty array is
// returned.
const lang::Array<Light*>& Camera::getLightsSortedByDistance(const math::float3& point) const {
    static const lang::Array<Light*> none;
    return m_currentLights ? m_currentLights->getLightsByDistance(point, 8) : none;
}

} // namespace hgr
