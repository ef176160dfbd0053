#ifndef HGR_DUMMY_H
#define HGR_DUMMY_H

#include <hgr/Node.h>

namespace hgr {

/** A marker node with a box: a place in the scene that draws nothing. */
class Dummy : public Node {
public:
    Dummy();
    Dummy(const Dummy& other);

    Node* clone() const override;

    void setBox(const math::float3& min, const math::float3& max);
    const math::float3& boxMin() const { return m_boxMin; }
    const math::float3& boxMax() const { return m_boxMax; }

private:
    math::float3 m_boxMin;
    math::float3 m_boxMax;
};

} // namespace hgr

#endif
