/*
 * Tests for the view frustum's angles and culling tests, for how the camera caches, projects,
 * culls, orders and renders, and for PipeSetup's collectors. Planes builds the six frustum planes
 * for a camera world transform and lists the planes a point lies outside, where a positive signed
 * distance means outside. The HgrCamera fixture owns a fake 640x480 context and a root holding the
 * camera; gather runs the steps in frame order: collect the nodes, cache their transforms on the
 * camera, then cull against that cache. boxAt makes RecordingVisuals that log their draws into one
 * shared vector, with one fake shader for each priority asked for.
 */
#include "FakeContext.h"
#include "RecordingVisual.h"
#include "SceneGraphTestUtil.h"

#include <hgr/Camera.h>
#include <hgr/PipeSetup.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using hgr::Camera;
using hgr::Light;
using hgr::Node;
using hgr::PipeSetup;
using hgr::ViewFrustum;
using hgr::Visual;
using scenetest::expectNear;
using scenetest::named;

namespace {

// A quarter turn, pi/2, as a float.
const float QUARTER = 1.5707964f;

/** A small boxed visual at a position, logging into log. */
RecordingVisual* boxAt(const char* name, Node* parent, const math::float3& position, std::vector<std::string>* log,
                       std::vector<int> priorities = {0}) {
    auto* visual = named<RecordingVisual>(name, parent);
    visual->setPosition(position);
    // Every box is 0.2 units on each side, and its bound radius of 0.2 encloses it.
    visual->setBoundBox(math::float3(-0.1f, -0.1f, -0.1f), math::float3(0.1f, 0.1f, 0.1f));
    visual->setBoundRadius(0.2f);
    visual->log = log;
    // Each priority gets its own shader, so the visual is drawn once in each of those priority
    // passes.
    for (int priority : priorities) {
        visual->shaders.push_back(new FakeShader);
        visual->shaders.back()->priorityValue = priority;
    }
    return visual;
}

std::vector<std::string> namesOf(const lang::Array<Visual*>& visuals) {
    std::vector<std::string> out;
    for (Visual* visual : visuals)
        out.push_back(visual->name().c_str());
    return out;
}

/** The camera's planes for a world transform. */
struct Planes {
    math::float4 p[6];

    // With the identity transform the camera sits at the origin and looks along +z: the cases
    // below treat (0, 0, 5) as inside.
    explicit Planes(const math::float3x4& tm = math::float3x4(1)) { ViewFrustum().getPlanes(tm, p); }

    std::vector<int> outside(const math::float3& point) const {
        std::vector<int> out;
        for (int i = 0; i < 6; ++i) {
            // The cases below fix the plane order: 0 for -x, 1 for +x, 2 front, 3 back, 4 for +y,
            // 5 for -y.
            if (p[i].x * point.x + p[i].y * point.y + p[i].z * point.z + p[i].w > 0)
                out.push_back(i);
        }
        return out;
    }
};

class HgrCamera : public ::testing::Test {
protected:
    // A 640x480 context gives the aspect 4:3 that the perspective case in ProjectionByType
    // expects.
    lang::Ptr<FakeContext> context = new FakeContext(640, 480);
    lang::Ptr<Node> root = named("root");
    Camera* camera = named<Camera>("camera", root);
    std::vector<std::string> log;
    lang::Array<Node*> nodes;
    lang::Array<Visual*> visuals;

    // cullVisuals reads the transforms that cacheTransforms stored, so the three calls must run in
    // this order.
    void gather() {
        PipeSetup::getNodes(root, nodes);
        camera->cacheTransforms(context, nodes);
        camera->cullVisuals(nodes, visuals);
    }
};

} // namespace

TEST(HgrFrustum, Defaults) {
    ViewFrustum frustum;
    EXPECT_NEAR(1.57f, frustum.horizontalFov(), 1e-6f);
    EXPECT_TRUE(frustum.fovIsVertical());
    // The vertical angle is derived from the horizontal one: 2·atan(tan(0.785) / 1.33) ≈ 1.2886,
    // at aspect 1.33.
    EXPECT_NEAR(2 * std::atan(std::tan(0.785) / 1.33), frustum.verticalFov(), 1e-6f);
    EXPECT_NEAR(1.2886f, frustum.verticalFov(), 1e-4f);
    float width, height, depth;
    // At depth 1 the width is 2·tan(0.785) ≈ 2.0 and the height is that width divided by 1.33.
    frustum.getViewDimensions(&width, &height, &depth);
    EXPECT_NEAR(2 * std::tan(0.785f), width, 1e-5f);
    EXPECT_NEAR(width / 1.33f, height, 1e-5f);
    EXPECT_EQ(1.f, depth);
    frustum.setHorizontalFov(1.0f);
    EXPECT_FALSE(frustum.fovIsVertical());
    EXPECT_EQ(1.0f, frustum.horizontalFov());
    // Converting the vertical angle back at aspect 1.33 gives the 1.0 that was just set.
    EXPECT_NEAR(1.0f, ViewFrustum::getHorizontalFov(frustum.verticalFov(), 7, 1.33f), 1e-6f);
}

TEST(HgrFrustum, PlanesPointOutOfTheView) {
    const Planes identity;
    // Turned a quarter about y and moved: the camera looks along +x from (3, 0, 0).
    const Planes turned(math::float3x4(math::float3x3(math::float3(0, 1, 0), QUARTER), math::float3(3, 0, 0)));
    const struct {
        const Planes* planes;
        math::float3 point;
        std::vector<int> outside;
    } cases[] = {
        {&identity, math::float3(0, 0, 5), {}},
        {&identity, math::float3(0, 0, 0.5f), {2}},
        {&identity, math::float3(0, 0, 20000), {3}},
        {&identity, math::float3(-10, 0, 5), {0}},
        {&identity, math::float3(10, 0, 5), {1}},
        {&identity, math::float3(0, 10, 5), {4}},
        {&identity, math::float3(0, -10, 5), {5}},
        {&turned, math::float3(8, 0, 0), {}},
        {&turned, math::float3(3.5f, 0, 0), {2}},
        {&turned, math::float3(8, 0, -10), {1}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.outside, c.planes->outside(c.point)) << c.point.x << " " << c.point.y << " " << c.point.z;
}

// Once a box test rejects, lastPlane records the rejecting plane; a box that passes leaves
// lastPlane as it was.
TEST(HgrFrustum, BoxTestsStartWithTheLastRejectingPlane) {
    const Planes planes;
    // Nearer than the front plane: only plane 2 rejects.
    int lastPlane = 0;
    EXPECT_FALSE(ViewFrustum::testAABox(math::float3(-0.1f, -0.1f, 0.2f), math::float3(0.1f, 0.1f, 0.5f), planes.p,
                                        lastPlane));
    EXPECT_EQ(2, lastPlane);
    EXPECT_TRUE(ViewFrustum::testAABox(math::float3(-1, -1, 4), math::float3(1, 1, 6), planes.p, lastPlane));
    EXPECT_EQ(2, lastPlane);

    // Behind the camera every plane but 3 rejects; the order is 0-5 with the last one swapped to the front.
    const int firstRejecting[6] = {0, 1, 2, 1, 4, 5};
    for (int last = 0; last < 6; ++last) {
        int aa = last;
        int oriented = last;
        EXPECT_FALSE(ViewFrustum::testAABox(math::float3(-0.1f, -0.1f, -5), math::float3(0.1f, 0.1f, -4), planes.p,
                                            aa));
        EXPECT_FALSE(ViewFrustum::testOBox(math::float3x4(math::float3x3(1), math::float3(0, 0, -4.5f)),
                                           math::float3(-0.1f, -0.1f, -0.5f), math::float3(0.1f, 0.1f, 0.5f),
                                           planes.p, oriented));
        EXPECT_EQ(firstRejecting[last], aa) << last;
        EXPECT_EQ(firstRejecting[last], oriented) << last;
    }
}

// The box is 20 units long in x and thin in y and z.
TEST(HgrFrustum, OrientedBoxFollowsItsTransform) {
    const Planes planes;
    const math::float3 min(-10, -0.1f, -0.1f);
    const math::float3 max(10, 0.1f, 0.1f);
    const struct {
        math::float3x4 tm;
        bool visible;
    } cases[] = {
        {math::float3x4(math::float3x3(1), math::float3(0, 0, -5)), false},
        // Turned about y the long side reaches from z -15 to 5.
        {math::float3x4(math::float3x3(math::float3(0, 1, 0), QUARTER), math::float3(0, 0, -5)), true},
        // Scaled down to a sliver it stays behind.
        {math::float3x4(math::float3x3(math::float3(0, 1, 0), QUARTER), math::float3(0, 0, -5),
                        math::float3(0.2f, 1, 1)), false},
    };
    for (const auto& c : cases) {
        int lastPlane = 0;
        EXPECT_EQ(c.visible, ViewFrustum::testOBox(c.tm, min, max, planes.p, lastPlane));
    }
}

TEST(HgrFrustum, ALastPlaneOutsideTheSixStartsAtPlaneZero) {
    const Planes planes;
    const math::float3x4 behind(math::float3x3(1), math::float3(0, 0, -4.5f));
    const math::float3 half(0.1f, 0.1f, 0.5f);
    // This includes the lowest int value. Every out-of-range start must be treated as 0, and plane
    // 0 rejects a body behind the eye, so each result is 0.
    for (int last : {-1, 6, 1000, -2147483647 - 1}) {
        int aa = last, oriented = last, sphere = last;
        EXPECT_FALSE(ViewFrustum::testAABox(math::float3(-0.1f, -0.1f, -5), math::float3(0.1f, 0.1f, -4), planes.p,
                                            aa));
        EXPECT_FALSE(ViewFrustum::testOBox(behind, -half, half, planes.p, oriented));
        EXPECT_FALSE(ViewFrustum::testSphere(behind, 1, planes.p, sphere));
        EXPECT_EQ(0, aa) << last;
        EXPECT_EQ(0, oriented) << last;
        EXPECT_EQ(0, sphere) << last;
    }

    // A visual refuses such a plane and keeps its own.
    lang::Ptr<RecordingVisual> visual = new RecordingVisual;
    // Setting 5, the last valid plane, succeeds; the throws below must leave that value in place.
    visual->setLastPlane(5);
    for (int plane : {-1, 6}) {
        try {
            visual->setLastPlane(plane);
            ADD_FAILURE() << "accepted " << plane;
        } catch (const lang::Exception& e) {
            EXPECT_EQ("Frustum plane " + std::to_string(plane) + " out of range",
                      std::string(e.getMessage().format().c_str()));
        }
    }
    EXPECT_EQ(5, visual->lastPlane());
}

TEST(HgrFrustum, SphereTestScalesTheRadiusAndCyclesFromTheLastPlane) {
    const Planes planes;
    // The sphere test cycles from the start and wraps round. With last = 3 the order is 3, 4, 5,
    // 0, 1, 2, so plane 4 rejects first. The box tests' swap order would give plane 1.
    const int firstRejecting[6] = {0, 1, 2, 4, 4, 5};
    for (int last = 0; last < 6; ++last) {
        int lastPlane = last;
        EXPECT_FALSE(ViewFrustum::testSphere(math::float3x4(math::float3x3(1), math::float3(0, 0, -5)), 1, planes.p,
                                             lastPlane));
        EXPECT_EQ(firstRejecting[last], lastPlane) << last;
    }
    // Half a unit behind the eye: a unit radius misses the front plane, twice that reaches it.
    const struct {
        float scale;
        bool visible;
    } cases[] = {{1, false}, {1.000004f, false}, {2, true}, {0.5f, false}};
    for (const auto& c : cases) {
        int lastPlane = 0;
        const math::float3x4 tm(math::float3x3(c.scale), math::float3(0, 0, -0.5f));
        EXPECT_EQ(c.visible, ViewFrustum::testSphere(tm, 1, planes.p, lastPlane)) << c.scale;
    }
}

TEST_F(HgrCamera, CachesALargeTreeWithCorrectLookups) {
    std::vector<Node*> all{root};
    for (int i = 1; i < 40000; ++i) {
        // Each node's parent is all[(i - 1) / 4], which builds a tree where each node has up to
        // four children: nodes 1 to 4 hang under the root, 5 to 8 under node 1, and so on.
        Node* node = named("n", all[size_t(i - 1) / 4]);
        node->setTransform(math::float3x4(math::float3x3(math::float3(0, 0, 1), 0.01f * float(i % 13)),
                                          math::float3(0.1f * float(i % 7), 1, 0), math::float3(1, 1.01f, 1)));
        all.push_back(node);
    }
    PipeSetup::getNodes(root, nodes);
    camera->cacheTransforms(context, nodes);
    ASSERT_EQ(40001, camera->worldTransforms().size());
    int highest = 0;
    for (Node* node : all)
        highest = std::max(highest, node->transformIndex());
    // The indices must go beyond 32767, and the lookups below must still find the right entries
    // there.
    EXPECT_GT(highest, 32767);
    // A stride of 997 samples the whole range of indices without checking all 40001 entries.
    for (size_t i = 0; i < all.size(); i += 997) {
        const math::float3x4* cached = camera->cachedTransform(all[i]);
        ASSERT_NE(nullptr, cached);
        expectNear(all[i]->worldTransform(), *cached, 1e-4f);
    }
    expectNear(all.back()->worldTransform(), *camera->cachedTransform(all.back()), 1e-4f);
}

TEST_F(HgrCamera, NodesOutsideTheCacheAreLookupMisses) {
    lang::Ptr<Node> otherRoot = named("other");
    Camera* other = named<Camera>("other camera", otherRoot);
    Light* foreign = named<Light>("light", otherRoot);
    // The padding makes this camera's cache larger than the foreign light's index, which is what
    // the assertion below depends on.
    for (int i = 0; i < 3; ++i)
        named("padding", root);
    gather();
    EXPECT_EQ(nullptr, camera->cachedTransform(foreign)); // never cached
    EXPECT_EQ(nullptr, camera->cachedTransform(nullptr));
    lang::Array<Node*> otherNodes;
    PipeSetup::getNodes(otherRoot, otherNodes);
    other->cacheTransforms(context, otherNodes);
    ASSERT_LT(foreign->transformIndex(), camera->worldTransforms().size());
    // The foreign index falls inside this camera's array, but the entry belongs to another
    // camera's cache, so the lookup must still miss.
    EXPECT_EQ(nullptr, camera->cachedTransform(foreign)); // an index into someone else's entry
    EXPECT_NE(nullptr, other->cachedTransform(foreign));
    EXPECT_NE(nullptr, camera->cachedTransform(root->firstChild()));
}

TEST_F(HgrCamera, CustomModelTransformPremultipliesTheCacheOnly) {
    camera->setPosition(math::float3(0, 0, -2));
    Node* child = named("child", root);
    child->setPosition(math::float3(1, 0, 0));
    const math::float3x4 model(math::float3x3(math::float3(0, 0, 1), QUARTER), math::float3(0, 5, 0));
    context->customModelTransformValue = model;
    context->customModelTransformOn = true;
    gather();
    // Only the cached node transforms are premultiplied by the model. The camera's own cached
    // world and view transforms ignore it, and so does each node's worldTransform.
    expectNear(model * child->worldTransform(), *camera->cachedTransform(child));
    expectNear(model, *camera->cachedTransform(root));
    expectNear(camera->worldTransform(), camera->cachedWorldTransform());
    expectNear(camera->worldTransform().inverse(), camera->cachedViewTransform());
}

TEST_F(HgrCamera, ProjectionByType) {
    camera->setPosition(math::float3(1, 2, 3));
    math::float4x4 custom(1);
    custom.m[0][0] = 2;
    const struct {
        std::function<void()> choose;
        std::string call;
    } cases[] = {
        // The stored vertical angle at the context's aspect 4:3.
        {[&] { camera->setPerspectiveProjection(); }, "setPerspectiveProjection(1.5725, 1, 10000, 1.33333)"},
        {[&] { camera->setOrthographicProjection(); }, "setOrthographicProjection()"},
        {[&] { camera->setCustomProjection(custom); }, "setProjection(2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)"},
    };
    for (const auto& c : cases) {
        c.choose();
        context->projectionCalls.clear();
        gather();
        // Each gather must issue exactly one projection call to the context.
        ASSERT_EQ(1u, context->projectionCalls.size());
        EXPECT_EQ(c.call, context->projectionCalls[0]);
        // For every projection type the camera's view-projection must be the context's projection
        // times the view.
        expectNear(context->projectionTransform() * math::float4x4(camera->viewTransform()),
                   camera->viewProjectionTransform());
    }
    // The n3d platform keeps the previous product.
    const math::float4x4 before = camera->viewProjectionTransform();
    context->platformType = gr::Context::PLATFORM_N3D;
    camera->setPerspectiveProjection();
    gather();
    expectNear(before, camera->viewProjectionTransform());
}

// behind sits at z = 0.3, and the perspective front plane is at 1.
TEST_F(HgrCamera, CullsTestedVisualsAndOrdersThemByDepth) {
    boxAt("far", root, math::float3(0, 0, 5), &log);
    boxAt("near", root, math::float3(0, 0, 2), &log);
    RecordingVisual* behind = boxAt("behind", root, math::float3(0, 0, 0.3f), &log); // before the front plane
    // A bound radius of MAX_BOUND keeps this visual even though it sits behind the eye.
    boxAt("unbounded", root, math::float3(0, 0, -6), &log)->setBoundRadius(Visual::MAX_BOUND);
    RecordingVisual* world = boxAt("world", root, math::float3(0, 0, 3), &log);
    // The world-space box at z = 30 still lies inside the frustum. The visual's place in the order
    // comes from its position at z = 3, not from this box.
    world->setBoundBoxWorld(math::float3(-1, -1, 30), math::float3(1, 1, 31));
    boxAt("disabled", root, math::float3(0, 0, 4), &log)->setEnabled(false);
    boxAt("console", root, math::float3(0, 0, 4), &log)->setClassId(Node::NODE_CONSOLE);
    Node* hidden = named("hidden parent", root);
    hidden->setEnabled(false);
    // A visual under a disabled parent is still tested and drawn.
    boxAt("under disabled", hidden, math::float3(0, 0, 3.5f), &log);

    gather();
    // The order follows position depth: -6, 2, 3, 3.5, 5. The disabled and console visuals are not
    // even tested, which leaves 6 tested and 5 rendered once behind is rejected by plane 2.
    EXPECT_EQ((std::vector<std::string>{"unbounded", "near", "world", "under disabled", "far"}), namesOf(visuals));
    EXPECT_EQ(6, camera->statistics().testedVisuals);
    EXPECT_EQ(5, camera->statistics().renderedVisuals);
    EXPECT_EQ(2, behind->lastPlane());

    // The orthographic projection also keeps behind, so all 6 tested visuals are rendered.
    camera->setOrthographicProjection();
    gather();
    EXPECT_EQ(6, camera->statistics().renderedVisuals);
}

TEST_F(HgrCamera, DrawsEvenPrioritiesFrontToBackAndOddOnesBackToFront) {
    boxAt("d5", root, math::float3(0, 0, 5), &log, {3, 0});
    boxAt("d2", root, math::float3(0, 0, 2), &log, {3, -1, 101});
    camera->render(context);
    // The passes run 3, 0, then -1, with no entry for 101. At odd priority 3 the far d5 draws
    // first; at even priority 0 the near d2 draws first; -1 is odd, so the order is back to front
    // again.
    EXPECT_EQ((std::vector<std::string>{"d5@3", "d2@3", "d2@0", "d5@0", "d5@-1", "d2@-1"}), log);
}

TEST_F(HgrCamera, RenderAdjustsTheAngleAndMirrorsOnlyWhileItDraws) {
    named<Light>("light", root);
    RecordingVisual* visual = boxAt("visual", root, math::float3(0, 0, 5), &log);
    // Visuals should see an angle of 2·fov + 0.1 during the draw.
    context->fovScaleBias = math::float2(2, 0.1f);
    context->platformType = gr::Context::PLATFORM_N3D;
    const float fov = camera->frustum().fov();
    // The second pass makes the visual throw. The camera must still restore its angle, its
    // vertical flag, its unmirrored transform and its empty light list afterwards.
    for (bool failing : {false, true}) {
        visual->failing = failing;
        try {
            camera->render(context);
            EXPECT_FALSE(failing);
        } catch (const lang::Exception& e) {
            EXPECT_TRUE(failing);
            EXPECT_STREQ("render failed", e.getMessage().format().c_str());
        }
        EXPECT_FLOAT_EQ(2 * fov + 0.1f, visual->fovSeen);
        // On the N3D platform the camera's x axis is mirrored while it draws.
        EXPECT_EQ(-1.f, visual->xAxisSeen);
        EXPECT_EQ(1, visual->lightsSeen);
        EXPECT_EQ(fov, camera->frustum().fov());
        EXPECT_TRUE(camera->frustum().fovIsVertical());
        EXPECT_EQ(1.f, camera->transform().m[0][0]);
        EXPECT_EQ(0, camera->getLightsSortedByDistance(math::float3(0, 0, 0)).size());
    }
}

TEST_F(HgrCamera, CopiesTakeTheSettingsButNoWork) {
    boxAt("visual", root, math::float3(0, 0, 5), &log);
    camera->setHorizontalFov(0.8f);
    camera->setFront(0.5f);
    camera->setPosition(math::float3(0, 0, -1));
    camera->render(context);
    // The copy must take the angle, the front plane and the transforms, but not the cached world
    // transforms or the statistics.
    lang::Ptr<Camera> copy = static_cast<Camera*>(camera->clone());
    EXPECT_EQ(Node::NODE_CAMERA, copy->classId());
    EXPECT_EQ(0.8f, copy->horizontalFov());
    EXPECT_EQ(0.5f, copy->front());
    expectNear(camera->viewProjectionTransform(), copy->viewProjectionTransform());
    expectNear(camera->cachedViewTransform(), copy->cachedViewTransform());
    EXPECT_EQ(0, copy->worldTransforms().size());
    EXPECT_EQ(0, copy->statistics().renderedVisuals);
    EXPECT_EQ(1, camera->statistics().renderedVisuals);
}

TEST_F(HgrCamera, LightsDuringARender) {
    for (int i = 0; i < 12; ++i)
        named<Light>("light", root)->setPosition(math::float3(float(i), 0, 0));
    RecordingVisual* visual = boxAt("visual", root, math::float3(0, 0, 5), &log);
    camera->render(context);
    // There are 12 enabled lights, but the visual is expected to see only 8 of them.
    EXPECT_EQ(8, visual->lightsSeen);
}

TEST(HgrPipeSetup, Collectors) {
    lang::Ptr<Node> root = named("root");
    Node* a = named("a", root);
    Light* off = named<Light>("off", a);
    off->setEnabled(false);
    named<Light>("l2", a);
    named<Light>("l1", root);
    Node* disabled = named("disabled", a);
    disabled->setEnabled(false);

    lang::Array<Node*> nodes;
    // Starting from a node deep in the tree still gathers the whole tree from its root, disabled
    // nodes included, in the order shown.
    PipeSetup::getNodes(disabled, nodes);
    std::vector<std::string> gathered;
    for (Node* node : nodes)
        gathered.push_back(node->name().c_str());
    EXPECT_EQ((std::vector<std::string>{"root", "l1", "a", "disabled", "l2", "off"}), gathered);

    hgr::LightSorter lights;
    PipeSetup::getLights(nodes, lights);
    // Of the three lights only the enabled l1 and l2 count.
    ASSERT_EQ(2, lights.lightCount());

    lang::Ptr<FakeShader> shaders[3] = {new FakeShader, new FakeShader, new FakeShader};
    const int priorities[3] = {3, 0, -1};
    for (int i = 0; i < 3; ++i)
        shaders[i]->priorityValue = priorities[i];
    lang::Ptr<RecordingVisual> v1 = new RecordingVisual;
    lang::Ptr<RecordingVisual> v2 = new RecordingVisual;
    // v1 lists shaders[2] twice, and shaders[0] is shared with v2. Only 3 distinct shaders remain,
    // and the checks below expect them in ascending address order.
    v1->shaders = {shaders[2], shaders[0], shaders[2]};
    v2->shaders = {shaders[1], shaders[0]};
    lang::Array<Visual*> visuals;
    visuals.add(v1);
    visuals.add(v2);
    lang::Array<gr::Shader*> collected;
    PipeSetup::getShaders(visuals, collected);
    ASSERT_EQ(3, collected.size());
    EXPECT_LT(collected[0], collected[1]);
    EXPECT_LT(collected[1], collected[2]);

    lang::Array<int> distinct;
    shaders[1]->priorityValue = 3; // 3, 3, -1
    PipeSetup::getPriorities(collected, distinct);
    // Priorities come back distinct and highest first: 3, 3, -1 becomes 3 and -1.
    ASSERT_EQ(2, distinct.size());
    EXPECT_EQ(3, distinct[0]);
    EXPECT_EQ(-1, distinct[1]);
}
