/*
 * Maps node names to transform animations, with a load factor of 0.75 and null for missing names.
 * blend combines several sets, each sampled at its own time, into a node's transform. scale and
 * rotate apply only to the animations of a node's direct children, not the node itself or deeper
 * descendants. The other methods pass a setting or query to each stored animation.
 */
#include <hgr/TransformAnimationSet.h>

#include "VectorOps.h"

#include <hgr/Node.h>
#include <math/float3x4.h>
#include <math/quaternion.h>

namespace hgr {

using math::float3;
using math::quaternion;

TransformAnimationSet::TransformAnimationSet(int initialCapacity) : Hashtable(initialCapacity, 0.75f, nullptr) {}

void TransformAnimationSet::blend(TransformAnimationSet** sets, const float* times, const float* weights, int count,
                                  Node* node) {
    float3 position(0, 0, 0), scale(0, 0, 0);
    quaternion rotation(0, 0, 0, 1);
    float total = 0;
    for (int i = 0; i < count; ++i) {
        // A set that is null, or has no animation for the node, contributes the node's current
        // translation and orthonormalised rotation, with scale 1.
        const TransformAnimation* animation = sets[i] ? sets[i]->get(node->name()).ptr() : nullptr;
        float3 p, s;
        quaternion q;
        if (animation) {
            animation->eval(times[i], &p, &q, &s);
        } else {
            const math::float3x4& tm = node->transform();
            p = column(tm, 3);
            s = float3(1, 1, 1);
            q = quaternion(tm.rotation().orthonormalize());
        }
        const float w = weights[i];
        // Position and scale are plain weighted sums, so the weights must add up to 1 for the
        // result to be an average.
        position = position + p * w;
        scale = scale + s * w;
        total += w;
        // The rotation is a running spherical average: each share enters with its part of the weight so far.
        if (total - w < 1e-6f)
            rotation = q;
        else
            rotation = rotation.slerp(w / total, shortArc(rotation, q));
    }
    node->setTransform(math::float3x4(rotation, position, scale));
}

void TransformAnimationSet::scale(Node* node, float factor) {
    for (Node* child = node->firstChild(); child; child = child->nextSibling()) {
        if (TransformAnimation* animation = get(child->name()))
            animation->scale(factor);
    }
}

void TransformAnimationSet::rotate(Node* node, const math::float3x3& m) {
    for (Node* child = node->firstChild(); child; child = child->nextSibling()) {
        if (TransformAnimation* animation = get(child->name()))
            animation->rotate(m);
    }
}

float TransformAnimationSet::endTime() const {
    for (Iterator it = begin(); it != end(); ++it) {
        const TransformAnimation* animation = it.value();
        // Returns the end time of the first animation, in table order, that has more than one
        // position or rotation key, or 0 if there is none.
        if (animation && (animation->positionKeys() > 1 || animation->rotationKeys() > 1))
            return animation->endTime();
    }
    return 0;
}

void TransformAnimationSet::optimize() {
    for (Iterator it = begin(); it != end(); ++it) {
        if (it.value())
            it.value()->optimize(0.05f);
    }
}

void TransformAnimationSet::setEndBehaviour(TransformAnimation::BehaviourType behaviour) {
    for (Iterator it = begin(); it != end(); ++it) {
        if (it.value())
            it.value()->setEndBehaviour(behaviour);
    }
}

} // namespace hgr
