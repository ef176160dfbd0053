/*
 * Covers the Visual bound setters and body transform, Light defaults, setter limits, attenuation,
 * illumination and cloning, and LightSorter's collection and nearest-first queries. Lights are
 * built with lightAt, which creates a named node under a parent and sets its position. namesOf
 * turns the sorter's output into names in array order, so the tests can compare order as well as
 * membership. Tests that need world positions put the nodes under a root made by named.
 */
#include "RecordingVisual.h"
#include "SceneGraphTestUtil.h"

#include <hgr/Camera.h>
#include <hgr/Dummy.h>
#include <hgr/Light.h>
#include <hgr/LightSorter.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using hgr::Light;
using hgr::LightSorter;
using hgr::Node;
using hgr::Visual;
using scenetest::expectNear;
using scenetest::named;

namespace {

// The position is set on the light itself, so its world position also follows any transform of the
// parent.
Light* lightAt(const char* name, const math::float3& position, Node* parent = nullptr) {
    Light* light = named<Light>(name, parent);
    light->setPosition(position);
    return light;
}

std::vector<std::string> namesOf(const lang::Array<Light*>& lights) {
    std::vector<std::string> out;
    for (Light* light : lights)
        out.push_back(light->name().c_str());
    return out;
}

} // namespace

TEST(HgrVisual, BoundDefaultsAndSetters) {
    lang::Ptr<RecordingVisual> visual = new RecordingVisual;
    EXPECT_EQ(Node::NODE_VISUAL, visual->classId());
    // The default radius is the 1e10 of MAX_BOUND, and the default box spans ±1e10.
    EXPECT_EQ(1e10f, visual->boundRadius());
    EXPECT_EQ(Visual::MAX_BOUND, visual->boundRadius());
    expectNear(math::float3(-1e10f, -1e10f, -1e10f), visual->boundBoxMin());
    EXPECT_EQ(0, visual->lastPlane());

    visual->setBoundBoxWorld(math::float3(0, 0, 0), math::float3(1, 1, 1));
    EXPECT_EQ(0x0200, visual->flags() & 0x0200);
    visual->setBoundRadius(5);
    // setBoundInfinity widens the box to ±1e10 but leaves the radius, 5, and the world-space bit
    // as they were.
    visual->setBoundInfinity();
    EXPECT_EQ(5, visual->boundRadius());
    EXPECT_TRUE(visual->boundInWorldSpace()); // the box's space stays too
    expectNear(math::float3(1e10f, 1e10f, 1e10f), visual->boundBoxMax());
    // setBoundBox clears the world-space bit, leaving flags at exactly 0x0001 | NODE_VISUAL.
    visual->setBoundBox(math::float3(0, 0, 0), math::float3(1, 1, 1));
    EXPECT_FALSE(visual->boundInWorldSpace());
    EXPECT_EQ(0x0001 | Node::NODE_VISUAL, visual->flags());
}

TEST(HgrVisual, BodyTransformIsARigidFrameAtTheBoundsMiddle) {
    lang::Ptr<Node> parent = named("parent");
    parent->setTransform(math::float3x4(math::float3x3(math::float3(0, 0, 1), 0.7f), math::float3(1, 2, 3),
                                        math::float3(2, 3, 0.5f)));
    RecordingVisual* visual = named<RecordingVisual>("visual", parent);
    // The box middle is ((−1+3)/2, (0+4)/2, (2+6)/2) = (1, 2, 4), the point where the body frame's
    // origin must land in world space.
    visual->setBoundBox(math::float3(-1, 0, 2), math::float3(3, 4, 6));
    const math::float3x4 world = visual->worldTransform();

    math::float3x4 body, bodyInNode, nodeInBody;
    visual->getBodyTransform(&body, &bodyInNode, &nodeInBody);
    // The body frame has unit scale whatever transform the parent carries.
    expectNear(math::float3(1, 1, 1), body.scale());
    expectNear(world.transform(math::float3(1, 2, 4)), body.transform(math::float3(0, 0, 0)));
    // body * nodeInBody gives the world transform, and world * bodyInNode gives body, within 1e-4.
    expectNear(world, body * nodeInBody, 1e-4f);
    expectNear(body, world * bodyInNode, 1e-4f);
    // Each output pointer is optional; passing null for all three must be accepted.
    visual->getBodyTransform(nullptr, nullptr, nullptr);
}

TEST(HgrLight, Defaults) {
    lang::Ptr<Light> light = new Light;
    EXPECT_EQ(Node::NODE_LIGHT, light->classId());
    // Default type 2 is checked by number; spot type is later set explicitly.
    EXPECT_EQ(2, light->type());
    EXPECT_EQ(0x0001 | 0x0008 | 0x0040, light->flags());
    expectNear(math::float3(1, 1, 1), light->color());
    EXPECT_EQ(1e9f, light->farAttenStart());
    EXPECT_EQ(1e9f, light->farAttenEnd());
    EXPECT_EQ(0.f, light->innerCone());
    EXPECT_EQ(1.f, light->innerConeCos());
    EXPECT_EQ(3.1384511f, light->outerCone());
    // Each cone angle is stored together with its cosine, and both are checked bit for bit.
    EXPECT_EQ(0.0015707764f, light->outerConeCos());
}

TEST(HgrLight, SettersLimitDistancesAndStoreCosines) {
    lang::Ptr<Light> light = new Light;
    light->setFarAttenEnd(5e9f);
    light->setFarAttenStart(2e9f);
    // Values above 1e9, the default, are stored as 1e9 for both end and start.
    EXPECT_EQ(1e9f, light->farAttenEnd());
    EXPECT_EQ(1e9f, light->farAttenStart());
    light->setOuterCone(1.0f);
    light->setInnerCone(0.5f);
    // The cone setters store the cosine of the given angle alongside it.
    EXPECT_FLOAT_EQ(std::cos(1.0f), light->outerConeCos());
    EXPECT_FLOAT_EQ(std::cos(0.5f), light->innerConeCos());
    light->setType(Light::TYPE_SPOT);
    EXPECT_EQ(Light::TYPE_SPOT, light->type());
    EXPECT_EQ(Node::NODE_LIGHT, light->classId());
}

TEST(HgrLight, DistanceAttenuation) {
    lang::Ptr<Light> light = new Light;
    // 9e8 lies before the default start of 1e9, so no attenuation applies.
    EXPECT_EQ(1.f, light->applyDistanceAtten(9e8f)); // the default end means none
    light->setFarAttenEnd(10);
    light->setFarAttenStart(5);
    const struct {
        float distance;
        float expected;
    } cases[] = {{0, 1}, {5, 1}, {7.5f, 0.5f}, {6, 0.896f}, {10, 0}, {12, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.expected, light->applyDistanceAtten(c.distance), 1e-6f) << c.distance;
}

TEST(HgrLight, ShapeAttenuationOnlyForSpotLights) {
    lang::Ptr<Light> light = new Light;
    light->setInnerCone(0.2f);
    light->setOuterCone(0.6f);
    // The cone applies only to spot lights; with the default type, any cosine gives 1.
    for (float c : {-1.f, 0.f, 0.5f, 1.f})
        EXPECT_EQ(1.f, light->applyShapeAtten(c));
    light->setType(Light::TYPE_SPOT);
    const float outer = std::cos(0.6f);
    const float inner = std::cos(0.2f);
    // Cosines below the outer one give 0, the midpoint of the two cosines gives 0.5, and the inner
    // cosine gives full light.
    EXPECT_EQ(0.f, light->applyShapeAtten(outer - 0.01f));
    EXPECT_NEAR(0.5f, light->applyShapeAtten((outer + inner) / 2), 1e-5f);
    EXPECT_EQ(1.f, light->applyShapeAtten(inner));
}

TEST(HgrLight, Illuminates) {
    lang::Ptr<Node> root = named("root");
    Light* light = lightAt("light", math::float3(0, 0, 4), root);
    light->setColor(math::float3(1, 0.5f, 0.25f));
    const math::float3 up(0, 0, 1);
    const float diagonal = std::sqrt(0.5f);
    const struct {
        const char* what;
        math::float3 point;
        math::float3 normal;
        float k;
    } cases[] = {
        {"straight below", math::float3(0, 0, 0), up, 1},
        {"tilted normal", math::float3(0, 0, 0), math::float3(diagonal, 0, diagonal), diagonal},
        {"facing away", math::float3(0, 0, 0), -up, 0},
        {"at the light", math::float3(0, 0, 4), up, 0},
        {"grazing", math::float3(0, 0, 0), math::float3(1, 0, 0), 0},
    };
    // The colour starts at 9 so an unwritten result would show. Here k is the cosine between the
    // normal and the direction to the light, above the origin at z 4. Facing away and grazing give
    // 0, not a negative value, and a point at the light itself gives 0.
    for (const auto& c : cases) {
        math::float3 color(9, 9, 9);
        light->illuminate(c.point, c.normal, &color);
        expectNear(math::float3(1, 0.5f, 0.25f) * c.k, color);
    }
    // The world position counts, attenuation applies, a disabled light is black.
    root->setPosition(math::float3(0, 0, 3.5f));
    light->setFarAttenEnd(10);
    light->setFarAttenStart(5);
    math::float3 color;
    light->illuminate(math::float3(0, 0, 0), up, &color);
    expectNear(math::float3(0.5f, 0.25f, 0.125f), color);
    light->illuminate(math::float3(0, 0, -2.5f), up, &color);
    expectNear(math::float3(0, 0, 0), color);
    // A disabled light gives black even at 5.5 away, inside the attenuation start.
    light->setEnabled(false);
    light->illuminate(math::float3(0, 0, 2), up, &color);
    expectNear(math::float3(0, 0, 0), color);
}

TEST(HgrLight, SpotAimedWithLookAtLightsItsConeOnly) {
    lang::Ptr<Light> light = lightAt("spot", math::float3(0, 5, 0));
    light->setType(Light::TYPE_SPOT);
    light->setInnerCone(0.1f);
    light->setOuterCone(0.3f);
    // The spot at (0, 5, 0) looks at the origin, so its axis points down −y.
    light->lookAt(math::float3(0, 0, 0), math::float3(0, 0, 1));
    const math::float3 up(0, 1, 0);
    const struct {
        math::float3 point;
        float k;
    } cases[] = {
        {math::float3(0, 0, 0), 1},
        {math::float3(0.2f, 0, 0), 0.99920127f}, // inside the inner cone: only the normal's angle
        {math::float3(3, 0, 0), 0},              // outside the outer cone
        {math::float3(0, 9, 0), 0},              // behind the spot, normal facing it
    };
    for (const auto& c : cases) {
        math::float3 color;
        // Points above the spot get a downward normal so they face it, and only the cone rules
        // them out.
        light->illuminate(c.point, c.point.y > 5 ? -up : up, &color);
        EXPECT_NEAR(c.k, color.x, 1e-5f) << c.point.x << " " << c.point.y;
    }
}

TEST(HgrLight, ClonesKeepClassesAndFields) {
    lang::Ptr<Node> root = named("root");
    hgr::Camera* camera = named<hgr::Camera>("camera", root);
    camera->setHorizontalFov(0.9f);
    camera->setOrthographicProjection();
    Light* light = lightAt("light", math::float3(1, 2, 3), camera);
    light->setType(Light::TYPE_SPOT);
    light->setColor(math::float3(0.1f, 0.2f, 0.3f));
    light->setFarAttenEnd(40);
    light->setOuterCone(0.8f);
    hgr::Dummy* dummy = named<hgr::Dummy>("dummy", root);
    dummy->setBox(math::float3(-1, -2, -3), math::float3(1, 2, 3));

    // Nodes are found by name in the copy, and each class id is asserted before the static_cast,
    // so a wrong class stops the test before fields are read.
    lang::Ptr<Node> copy = root->clone();
    auto* cameraCopy = static_cast<hgr::Camera*>(copy->getNodeByName("camera"));
    auto* lightCopy = static_cast<Light*>(copy->getNodeByName("light"));
    auto* dummyCopy = static_cast<hgr::Dummy*>(copy->getNodeByName("dummy"));
    ASSERT_EQ(Node::NODE_CAMERA, cameraCopy->classId());
    ASSERT_EQ(Node::NODE_LIGHT, lightCopy->classId());
    ASSERT_EQ(Node::NODE_DUMMY, dummyCopy->classId());
    EXPECT_FLOAT_EQ(0.9f, cameraCopy->horizontalFov());
    EXPECT_EQ(hgr::Camera::PROJECTION_ORTHOGRAPHIC, cameraCopy->projectionType());
    EXPECT_EQ(Light::TYPE_SPOT, lightCopy->type());
    expectNear(light->color(), lightCopy->color());
    EXPECT_EQ(40.f, lightCopy->farAttenEnd());
    EXPECT_EQ(light->outerConeCos(), lightCopy->outerConeCos());
    // Equal world transforms show the copy keeps the light's place under the copied camera and
    // root.
    expectNear(light->worldTransform(), lightCopy->worldTransform());
    expectNear(math::float3(1, 2, 3), dummyCopy->boxMax());
}

TEST(HgrLightSorter, HandsOutTheNearestEnabledLights) {
    struct Case {
        int lights;
        std::vector<std::string> expected;
    } cases[] = {
        {3, {"l2", "l1", "l0"}},
        {12, {"l11", "l10", "l9", "l8", "l7", "l6", "l5", "l4"}},
    };
    for (const Case& c : cases) {
        lang::Ptr<Node> root = named("root");
        for (int i = 0; i < c.lights; ++i)
            lightAt(("l" + std::to_string(i)).c_str(), math::float3(float(c.lights - i), 0, 0), root);
        LightSorter sorter;
        sorter.collectLights(root);
        EXPECT_EQ(c.expected, namesOf(sorter.getLightsByDistance(math::float3(0, 0, 0), 8)));
    }
}

TEST(HgrLightSorter, CollectsByOwnEnabledBitAndSnapshotsPositions) {
    lang::Ptr<Node> root = named("root");
    Node* off = named("off", root);
    off->setEnabled(false);
    // Collection follows each light's own enabled bit: this light is collected although its parent
    // "off" is disabled, while "disabled" is left out.
    lightAt("under-disabled", math::float3(1, 0, 0), off);
    Light* disabled = lightAt("disabled", math::float3(2, 0, 0), root);
    disabled->setEnabled(false);
    Light* moved = lightAt("moved", math::float3(3, 0, 0), root);

    LightSorter sorter;
    sorter.collectLights(root);
    // Positions are taken when lights are collected. "moved" still sorts by its old x of 3, behind
    // "under-disabled" at 1, and a limit of 1 keeps only that nearest light.
    moved->setPosition(math::float3(0.5f, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"under-disabled", "moved"}),
              namesOf(sorter.getLightsByDistance(math::float3(0, 0, 0), 8)));
    EXPECT_EQ((std::vector<std::string>{"under-disabled"}),
              namesOf(sorter.getLightsByDistance(math::float3(0, 0, 0), 1)));

    // A new collection replaces the list with the given subtree's lights, and a null root collects
    // none.
    sorter.collectLights(off); // the subtree only
    EXPECT_EQ(1, sorter.lightCount());
    sorter.collectLights(nullptr);
    EXPECT_EQ(0, sorter.getLightsByDistance(math::float3(0, 0, 0), 8).size());
}

TEST(HgrLightSorter, KeepsItsLightsAlive) {
    LightSorter sorter;
    lang::Ptr<Light> light = new Light;
    sorter.addLight(light);
    // Two references: the test's Ptr and the sorter's; removeLights gives the sorter's back.
    EXPECT_EQ(2, light->references());
    sorter.removeLights();
    EXPECT_EQ(1, light->references());
}
