#ifndef HGR_TRANSFORMANIMATIONSET_H
#define HGR_TRANSFORMANIMATIONSET_H

#include <hgr/TransformAnimation.h>
#include <lang/Hash.h>
#include <lang/Hashtable.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/float3x3.h>

namespace hgr {

class Node;

/** The transform animations of a scene by node name; absent names read as null. */
class TransformAnimationSet
    : public lang::Hashtable<lang::String, lang::Ptr<TransformAnimation>, lang::Hash<lang::String>> {
public:
    explicit TransformAnimationSet(int initialCapacity);

    // The table's own release would hide the reference count's, and the set lives in a Ptr.
    using lang::Object::release;

    /**
     * Sets node's transform to the weighted blend of its animation in each
     * set at its time; a set without one contributes the node's current
     * transform with scale 1. Weights are expected to add up to 1.
     */
    static void blend(TransformAnimationSet** sets, const float* times, const float* weights, int count, Node* node);

    /** Scales the animations of node's direct children. */
    void scale(Node* node, float factor);
    /** Rotates the animations of node's direct children. */
    void rotate(Node* node, const math::float3x3& m);

    /** The end time of the first animation, in table order, with more than one position or rotation key; else 0. */
    float endTime() const;
    void optimize();
    void setEndBehaviour(TransformAnimation::BehaviourType behaviour);
};

} // namespace hgr

#endif
