/*
 * Tests for how a TransformAnimationSet blends, reshapes and queries named transform animations.
 * Each test builds sets from the local animation() helper, which makes one two-key track each for
 * position, rotation and scale. The tests then check what blend writes into a Node's transform,
 * which entries scale and rotate touch, which entry endTime reports, and whether optimize and
 * setEndBehaviour reach every non-null animation. Several tests add null entries, or pass a null
 * set, to show the set's methods step over them.
 */
#include "SceneGraphTestUtil.h"

#include <hgr/Node.h>
#include <hgr/TransformAnimationSet.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using gr::VertexFormat;
using hgr::KeyframeSequence;
using hgr::Node;
using hgr::TransformAnimation;
using hgr::TransformAnimationSet;
using math::float3;
using math::float3x3;
using math::float3x4;
using math::float4;
using math::quaternion;
using scenetest::expectNear;
using scenetest::named;

namespace {

typedef TransformAnimation TA;

/** A two-key animation: position p0 to p1, rotation q0 to q1, scale s, one key a second. */
lang::Ptr<TA> animation(const float3& p0, const float3& p1, const quaternion& q0, const quaternion& q1,
                        const float3& s = float3(1, 1, 1)) {
    // Each of the three tracks gets two keys, written below at indices 0 and 1, and the end
    // behaviour is STOP; scale gets the same key twice, so only position and rotation change over
    // time.
    lang::Ptr<TA> a = new TA(TA::STOP, 2, 2, 2, 1, 1, 1);
    a->setPositionKey(0, p0);
    a->setPositionKey(1, p1);
    a->setRotationKey(0, q0);
    a->setRotationKey(1, q1);
    a->setScaleKey(0, s);
    a->setScaleKey(1, s);
    return a;
}

// Components are ordered x, y, z, w, as aboutZ shows; a zero vector part with w = 1 is no turn at
// all.
const quaternion IDENTITY(0, 0, 0, 1);

/** The turn by angle about z. */
quaternion aboutZ(float angle) { return quaternion(0, 0, std::sin(angle / 2), std::cos(angle / 2)); }

} // namespace

TEST(HgrAnimationSet, BlendWeighsPositionsScalesAndRotations) {
    lang::Ptr<Node> node = named("door");
    lang::Ptr<TransformAnimationSet> a = new TransformAnimationSet(4);
    lang::Ptr<TransformAnimationSet> b = new TransformAnimationSet(4);
    // At time 0 set a gives position (0,0,0), no turn and unit scale.
    a->put("door", animation(float3(0, 0, 0), float3(2, 4, 6), IDENTITY, aboutZ(1), float3(1, 1, 1)));
    // Stored negated: the blend must still take the short way.
    const quaternion far = aboutZ(float(M_PI) / 2);
    // far is (0, 0, 0.707, 0.707), so the stored key is (0, 0, -0.707, -0.707). It is the same
    // turn, but its dot product with IDENTITY is -0.707, so a blend that did not flip one sign
    // would turn the long way round.
    b->put("door", animation(float3(10, 0, 0), float3(10, 0, 0), quaternion(-far.x, -far.y, -far.z, -far.w),
                             quaternion(-far.x, -far.y, -far.z, -far.w), float3(3, 3, 3)));

    // One set at weight 1 is that animation's transform.
    TransformAnimationSet* one[] = {a};
    // Only the first time is read because the count passed below is 1.
    const float times[] = {0.5f, 0.f};
    const float full[] = {1.f};
    TransformAnimationSet::blend(one, times, full, 1, node);
    float3x4 expected;
    // A tolerance of 0 requires blend at full weight to reproduce eval's matrix exactly, not just
    // closely.
    a->get("door")->eval(0.5f, &expected);
    expectNear(expected, node->transform(), 0);

    // Two at 0.5 each: averaged positions and scales, the rotation halfway along the short arc.
    TransformAnimationSet* two[] = {a, b};
    const float halves[] = {0.5f, 0.5f};
    const float start[] = {0.f, 0.f};
    // At time 0: positions (0,0,0) and (10,0,0) average to (5,0,0), scales 1 and 3 average to 2,
    // and halfway between no turn and a quarter turn about z is an eighth turn, aboutZ(pi/4).
    TransformAnimationSet::blend(two, start, halves, 2, node);
    expectNear(float3x4(aboutZ(float(M_PI) / 4), float3(5, 0, 0), float3(2, 2, 2)), node->transform());
}

TEST(HgrAnimationSet, BlendWithoutAnAnimationUsesTheNodesOwnTransform) {
    lang::Ptr<Node> node = named("lid");
    // Scaled by 3: the rotation part is made orthonormal again, and the scale taken as 1.
    node->setTransform(float3x4(aboutZ(float(M_PI) / 2), float3(1, 2, 3), float3(3, 3, 3)));
    lang::Ptr<TransformAnimationSet> other = new TransformAnimationSet(4);
    other->put("door", animation(float3(0, 0, 0), float3(0, 0, 0), IDENTITY, IDENTITY));
    TransformAnimationSet* sets[] = {other, nullptr};
    const float times[] = {0, 0};
    const float weights[] = {0.25f, 0.75f};
    // The weights 0.25 and 0.75 both fall back on the node's own transform and add up to 1, so the
    // result is that transform, with its scale of 3 removed.
    TransformAnimationSet::blend(sets, times, weights, 2, node);
    expectNear(float3x4(aboutZ(float(M_PI) / 2), float3(1, 2, 3), float3(1, 1, 1)), node->transform());

    // No sets at all: zero scale at the origin.
    TransformAnimationSet::blend(sets, times, weights, 0, node);
    expectNear(float3x4(0.f), node->transform(), 0);
}

TEST(HgrAnimationSet, ScaleAndRotateReachDirectChildrenOnly) {
    lang::Ptr<Node> root = named("root");
    Node* child = named("child", root);
    named("grandchild", child);
    named("sibling", root);
    lang::Ptr<TransformAnimationSet> set = new TransformAnimationSet(8);
    for (const char* name : {"root", "child", "grandchild", "sibling"})
        set->put(name, animation(float3(1, 0, 0), float3(1, 0, 0), IDENTITY, IDENTITY));
    // A null entry must not stop scale or rotate.
    set->put("empty", nullptr);
    // Only root's direct children, child and sibling, change: (1,0,0) scaled by 2 becomes (2,0,0),
    // and a quarter turn about z takes that to (0,2,0). root and grandchild must stay exactly
    // (1,0,0).
    set->scale(root, 2);
    set->rotate(root, float3x3(aboutZ(float(M_PI) / 2)));
    for (const char* name : {"child", "sibling"})
        expectNear(float3(0, 2, 0), set->get(name)->getPositionKey(0));
    for (const char* name : {"root", "grandchild"})
        expectNear(float3(1, 0, 0), set->get(name)->getPositionKey(0), 0);
}

TEST(HgrAnimationSet, EndTimeIsTheFirstAnimatedEntryInTableOrder) {
    lang::Ptr<TransformAnimationSet> set = new TransformAnimationSet(8);
    set->put("still", new TA(TA::REPEAT, 1, 1, 0, 1, 1, 1));
    set->put("none", nullptr);
    // With one key per track, "still" does not count as animated, and a null entry counts as
    // nothing, so the result is 0.
    EXPECT_EQ(0.f, set->endTime());

    // Two animations qualify; the table's iteration order, not insertion order, picks one.
    set->put("b", new TA(TA::REPEAT, 1, 3, 0, 1, 1, 1));  // rotation keys only: end time 1
    set->put("a", new TA(TA::REPEAT, 4, 1, 0, 2, 1, 1));  // end time 2
    std::string first;
    // This loop repeats the qualifying rule of more than one position key or rotation key, to
    // learn which qualifying entry the table reaches first.
    for (TransformAnimationSet::Iterator it = set->begin(); it != set->end() && first.empty(); ++it) {
        if (it.value() && (it.value()->positionKeys() > 1 || it.value()->rotationKeys() > 1))
            first = it.key().c_str();
    }
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first == "a" ? 2.f : 1.f, set->endTime()) << first;
}

TEST(HgrAnimationSet, OptimizeAndEndBehaviourReachEveryAnimation) {
    lang::Ptr<TransformAnimationSet> set = new TransformAnimationSet(8);
    set->put("a", new TA(TA::REPEAT, 3, 1, 2, 1, 1, 1));
    set->put("b", new TA(TA::REPEAT, 5, 1, 0, 1, 1, 1));
    set->put("none", nullptr);
    // optimize runs before setEndBehaviour, and the checks below require the new end behaviour to
    // hold on the optimized animations.
    set->optimize();
    set->setEndBehaviour(TA::OSCILLATE);
    for (const char* name : {"a", "b"}) {
        // After optimize the position track is expected to be gone and a positionAnim to stand in
        // its place, for both entries.
        EXPECT_EQ(nullptr, set->get(name)->positionTrack()) << name;
        EXPECT_NE(nullptr, set->get(name)->positionAnim()) << name;
        EXPECT_EQ(TA::OSCILLATE, set->get(name)->endBehaviour()) << name;
    }
    EXPECT_EQ(nullptr, set->get("a")->scaleTrack());
}
