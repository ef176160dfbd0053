/*
 * Keeps a scene node's bounding box (local or world space, by flag), its bound radius and last
 * frustum plane, and builds a rigid frame centred on that box.
 */
#include <hgr/Visual.h>

#include <hgr/ViewFrustum.h>
#include <lang/Exception.h>

namespace hgr {

// Until a setter narrows them, the bounds cover +-MAX_BOUND on every axis.
Visual::Visual()
    : m_lastPlane(0), m_boundMin(-MAX_BOUND, -MAX_BOUND, -MAX_BOUND), m_boundMax(MAX_BOUND, MAX_BOUND, MAX_BOUND),
      m_boundRadius(MAX_BOUND) {
    setClassId(NODE_VISUAL);
}

Visual::Visual(const Visual& other)
    : Node(other), m_lastPlane(other.m_lastPlane), m_boundMin(other.m_boundMin), m_boundMax(other.m_boundMax),
      m_boundRadius(other.m_boundRadius) {}

Node* Visual::clone() const {
    return nullptr;
}

void Visual::setLastPlane(int plane) {
    // Only 0 to PLANES-1 are stored; any other value throws and leaves m_lastPlane unchanged.
    if (plane < 0 || plane >= ViewFrustum::PLANES)
        throw lang::Exception(lang::Format("Frustum plane {0} out of range", plane));
    m_lastPlane = plane;
}

void Visual::setBoundBox(const math::float3& min, const math::float3& max) {
    m_boundMin = min;
    m_boundMax = max;
    // The flag marks these bounds as local to the node; setBoundBoxWorld sets it for world-space
    // bounds.
    setFlag(NODE_WORLDSPACEBOUND, false);
}

void Visual::setBoundBoxWorld(const math::float3& min, const math::float3& max) {
    m_boundMin = min;
    m_boundMax = max;
    setFlag(NODE_WORLDSPACEBOUND, true);
}

// This changes only the box; the world-space flag and m_boundRadius keep their values.
void Visual::setBoundInfinity() {
    m_boundMin = math::float3(-MAX_BOUND, -MAX_BOUND, -MAX_BOUND);
    m_boundMax = math::float3(MAX_BOUND, MAX_BOUND, MAX_BOUND);
}

void Visual::getBodyTransform(math::float3x4* body, math::float3x4* bodyInNode, math::float3x4* nodeInBody) const {
    const math::float3x4 world = worldTransform();
    const math::float3 middle = (m_boundMin + m_boundMax) * 0.5f;
    // The frame's rotation is the world rotation passed through orthonormalize, and its origin is
    // the box middle in world space.
    const math::float3x4 frame(world.rotation().orthonormalize(), world.transform(middle));
    // Each output is optional: a null pointer skips it. bodyInNode maps body to node space and
    // nodeInBody the reverse.
    if (body)
        *body = frame;
    if (bodyInNode)
        *bodyInNode = world.inverse() * frame;
    if (nodeInBody)
        *nodeInBody = frame.inverse() * world;
}

} // namespace hgr
