/*
 * A node that carries only an axis-aligned box, zero until setBox is called, which is copied along
 * with the Node state when the node is cloned.
 */
#include <hgr/Dummy.h>

namespace hgr {

Dummy::Dummy() : m_boxMin(0, 0, 0), m_boxMax(0, 0, 0) {
    setClassId(NODE_DUMMY);
}

Dummy::Dummy(const Dummy& other) : Node(other), m_boxMin(other.m_boxMin), m_boxMax(other.m_boxMax) {}

Node* Dummy::clone() const {
    return new Dummy(*this);
}

void Dummy::setBox(const math::float3& min, const math::float3& max) {
    m_boxMin = min;
    m_boxMax = max;
}

} // namespace hgr
