/*
 * Tests how a mesh visual draws its primitives through a camera. The checks cover which primitives
 * match the drawn priority, which shader parameters are set and in what order, and how up to eight
 * lights are picked. They also cover how bone matrices follow a primitive's used-bone bytes and
 * what gets skipped. The fixture hangs a camera and a mesh with two triangle primitives, of shader
 * priority 0 and 5, under one root. Each draw gathers the tree, caches transforms, collects lights
 * and renders one priority; tests then read the first primitive's recorded shader calls and
 * values.
 */
#include "FakeContext.h"
#include "SceneGraphTestUtil.h"

#include <gr/GraphicsException.h>
#include <hgr/Camera.h>
#include <hgr/Mesh.h>
#include <hgr/PipeSetup.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hgr::Camera;
using hgr::Light;
using hgr::Mesh;
using hgr::Node;
using scenetest::expectNear;
using scenetest::named;

namespace {

// A quarter turn in radians, used to rotate a bone about z.
const float QUARTER = 1.5707964f;

/** A triangle primitive drawn with a shader of that priority. */
lang::Ptr<FakePrimitive> primitiveWith(int priority, bool skinned = false) {
    // Three vertices with 32-bit positions; skinned adds a weights entry, which
    // BoundAroundThePrimitives shows makes the mesh's box unbounded.
    gr::VertexFormat format;
    format.addPosition(gr::VertexFormat::V3_32);
    if (skinned)
        format.addWeights(gr::VertexFormat::V4_8, gr::VertexFormat::V4_8);
    lang::Ptr<FakePrimitive> primitive = new FakePrimitive(gr::Primitive::PRIM_TRIANGLES, format, 3, 0);
    lang::Ptr<FakeShader> shader = new FakeShader;
    shader->priorityValue = priority;
    primitive->setShader(shader);
    return primitive;
}

FakeShader* shaderOf(gr::Primitive* primitive) {
    return static_cast<FakeShader*>(primitive->shader());
}

/** The calls without their values: "setMatrix(TOTALTM" and the like. */
std::vector<std::string> operations(const FakeShader* shader) {
    std::vector<std::string> out;
    for (const std::string& call : shader->calls)
        out.push_back(call.substr(0, call.find_first_of(",)")));
    return out;
}

std::vector<float> floatsOf(const math::float4x4& m) {
    return std::vector<float>(&m.m[0][0], &m.m[0][0] + 16);
}

std::vector<float> floatsOf(const math::float4& v) {
    return {v.x, v.y, v.z, v.w};
}

// Parameters set per camera come first, before any lights and the per-mesh ones; the entries match
// calls as operations() trims them.
const std::vector<std::string> CAMERA_PARAMETERS = {"setVector(CAMERAP", "setMatrix(TOTALTM", "setMatrix(VIEWTMINV",
                                                     "setMatrix(VIEWPROJTM"};
// The recorded SCALEBIAS call carries its name in quotes, unlike the others, so it is listed that
// way.
const std::vector<std::string> MESH_PARAMETERS = {"setVector(\"SCALEBIAS\"", "setMatrix(WORLDTM", "setMatrix(VIEWTM",
                                                   "setFloat(TIME"};

std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Each light slot sets a position and then a colour, both suffixed with the slot number.
std::vector<std::string> lightSlots(std::initializer_list<int> slots) {
    std::vector<std::string> out;
    for (int i : slots) {
        out.push_back("setVector(LIGHTP" + std::to_string(i));
        out.push_back("setVector(LIGHTC" + std::to_string(i));
    }
    return out;
}

class HgrMesh : public ::testing::Test {
protected:
    lang::Ptr<FakeContext> context = new FakeContext;
    lang::Ptr<Node> root = named("root");
    Camera* camera = named<Camera>("camera", root);
    Mesh* mesh = named<Mesh>("mesh", root);
    lang::Ptr<FakePrimitive> first = primitiveWith(0);
    // Priorities 0 and 5 let a draw at priority 0 pick only the first primitive.
    lang::Ptr<FakePrimitive> second = primitiveWith(5);

    HgrMesh() {
        camera->setPosition(math::float3(0, 1, -10));
        // A 0.3-radian turn about y and a move to (1,2,3) keep WORLDTM and TOTALTM away from
        // identity.
        mesh->setTransform(math::float3x4(math::float3x3(math::float3(0, 1, 0), 0.3f), math::float3(1, 2, 3)));
        mesh->addPrimitive(first);
        mesh->addPrimitive(second);
        // Only the first primitive gets a scale-bias;
        // SetsTheParametersInOrderForTheMatchingPriority checks it reaches SCALEBIAS unchanged.
        first->setVertexPositionScaleBias(math::float4(2, 0.5f, 0.25f, 0.125f));
        // TIME is taken from the context's time value, checked as 1.5.
        context->timeValue = 1.5f;
    }

    /** Gathers the root's tree into the camera and draws the mesh for one priority. */
    void draw(int priority) {
        lang::Array<Node*> nodes;
        hgr::PipeSetup::getNodes(root, nodes);
        camera->cacheTransforms(context, nodes);
        // Lights are collected from the gathered nodes only, so lights linked outside root never
        // reach the sorter.
        hgr::LightSorter lights;
        hgr::PipeSetup::getLights(nodes, lights);
        lang::Array<hgr::Visual*> visuals;
        visuals.add(mesh);
        lang::Array<int> priorities;
        priorities.add(priority);
        camera->render(context, -100, 100, visuals, priorities, &lights);
    }

    Light* lightAt(const math::float3& position, const math::float3& color = math::float3(1, 1, 1)) {
        Light* light = named<Light>("light", root);
        light->setPosition(position);
        light->setColor(color);
        return light;
    }

    // Values come from the first primitive's shader; at() throws if the parameter was never set.
    std::vector<float> value(const char* name) const { return shaderOf(first)->values().at(name).floats; }
};

} // namespace

TEST_F(HgrMesh, SetsTheParametersInOrderForTheMatchingPriority) {
    draw(0);
    // Order: begin, the camera parameters, then the mesh parameters, then one pass; no light slots
    // appear because the tree has no lights.
    EXPECT_EQ(join({{"begin("}, CAMERA_PARAMETERS, MESH_PARAMETERS, {"beginPass(0", "endPass(", "end("}}),
              operations(shaderOf(first)));
    // The second primitive's shader has priority 5, so a priority-0 draw leaves it untouched.
    EXPECT_TRUE(shaderOf(second)->calls.empty());
    const math::float3x4 world = mesh->worldTransform();
    // CAMERAP is the camera's position as a point with w=1.
    EXPECT_EQ(floatsOf(math::float4(0, 1, -10, 1)), value("CAMERAP"));
    EXPECT_EQ(floatsOf(camera->viewProjectionTransform() * world), value("TOTALTM"));
    // VIEWTMINV is the camera's cached world transform widened to 4x4.
    EXPECT_EQ(floatsOf(math::float4x4(camera->cachedWorldTransform())), value("VIEWTMINV"));
    EXPECT_EQ(floatsOf(camera->viewProjectionTransform()), value("VIEWPROJTM"));
    EXPECT_EQ(floatsOf(math::float4(2, 0.5f, 0.25f, 0.125f)), value("SCALEBIAS"));
    EXPECT_EQ(floatsOf(math::float4x4(world)), value("WORLDTM"));
    EXPECT_EQ(floatsOf(math::float4x4(camera->cachedViewTransform())), value("VIEWTM"));
    EXPECT_EQ(std::vector<float>{1.5f}, value("TIME"));
    EXPECT_EQ(1u, first->renders.size());
    EXPECT_TRUE(second->renders.empty());
}

TEST_F(HgrMesh, TakesTheCamerasEightNearestLights) {
    // Light i sits at z = 15 - i with red i; from the camera at z=-10 the nearest is i=11 at z=4,
    // so slot 0 gets (1,2,4) with colour 11 and slot 7 gets i=4 at z=11, while the four farthest
    // are dropped.
    for (int i = 0; i < 12; ++i)
        lightAt(math::float3(1, 2, 3 + float(12 - i)), math::float3(float(i), 0, 0));
    draw(0);
    EXPECT_EQ(join({{"begin("}, CAMERA_PARAMETERS, lightSlots({0, 1, 2, 3, 4, 5, 6, 7}), MESH_PARAMETERS,
                    {"beginPass(0", "endPass(", "end("}}),
              operations(shaderOf(first)));
    EXPECT_EQ(floatsOf(math::float4(1, 2, 4, 1)), value("LIGHTP0"));
    EXPECT_EQ(floatsOf(math::float4(11, 0, 0, 1)), value("LIGHTC0"));
    EXPECT_EQ(floatsOf(math::float4(1, 2, 11, 1)), value("LIGHTP7"));
}

TEST_F(HgrMesh, UsesAtMostEightOwnLightsAndSkipsDisabledOrForeignOnes) {
    lightAt(math::float3(0, 0, 0)); // the camera's nearest, never asked for
    std::vector<Light*> own;
    for (int i = 0; i < 9; ++i) {
        // Own light i sits at (i,50,0) with green i; nine are added but only eight slots are set,
        // and the first added fills slot 0.
        own.push_back(lightAt(math::float3(float(i), 50, 0), math::float3(0, float(i), 0)));
        mesh->addLight(own.back());
    }
    draw(0);
    EXPECT_EQ(join({{"begin("}, CAMERA_PARAMETERS, lightSlots({0, 1, 2, 3, 4, 5, 6, 7}), MESH_PARAMETERS,
                    {"beginPass(0", "endPass(", "end("}}),
              operations(shaderOf(first)));
    EXPECT_EQ(floatsOf(math::float4(0, 50, 0, 1)), value("LIGHTP0"));
    EXPECT_EQ(floatsOf(math::float4(0, 0, 0, 1)), value("LIGHTC0"));

    // A disabled light and one moved to another tree are both skipped, and later lights keep their
    // slot numbers rather than shifting down, so the set slots are 0 and 3 to 7.
    own[1]->setEnabled(false);
    lang::Ptr<Node> otherTree = named("other");
    own[2]->linkTo(otherTree);
    shaderOf(first)->calls.clear();
    draw(0);
    EXPECT_EQ(join({{"begin("}, CAMERA_PARAMETERS, lightSlots({0, 3, 4, 5, 6, 7}), MESH_PARAMETERS,
                    {"beginPass(0", "endPass(", "end("}}),
              operations(shaderOf(first)));
}

TEST_F(HgrMesh, BoneMatricesFollowTheUsedBoneBytes) {
    Node* bone0 = named("bone0", root);
    // bone0 is turned a quarter about z and moved to (1,2,3); bone1 is only moved to (5,0,0).
    bone0->setTransform(math::float3x4(math::float3x3(math::float3(0, 0, 1), QUARTER), math::float3(1, 2, 3)));
    Node* bone1 = named("bone1", root);
    bone1->setPosition(math::float3(5, 0, 0));
    // The matrix given with each bone multiplies that bone's world transform: identity for bone0,
    // and for bone1 a scale of 2 with a move of (0,1,0).
    mesh->addBone(bone0, math::float3x4(1));
    mesh->addBone(bone1, math::float3x4(math::float3x3(2), math::float3(0, 1, 0)));
    // The used-bone bytes 1,0,1 pick a mesh bone for each matrix slot, so the array is bone1,
    // bone0, bone1, 48 floats.
    const unsigned char used[3] = {1, 0, 1};
    first->setUsedBones(used, 3);
    draw(0);

    // Each 4x4 block ends with the translation: bone0 gives its quarter turn with (1,2,3), and
    // bone1 gives scale 2 with (5,0,0)+(0,1,0) = (5,1,0).
    const std::vector<float> pinned = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 0};
    const std::vector<float> scaled = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 1, 0, 0};
    std::vector<float> expected = scaled;
    expected.insert(expected.end(), pinned.begin(), pinned.end());
    expected.insert(expected.end(), scaled.begin(), scaled.end());
    const std::vector<float> actual = value("BONEWORLDTM");
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-6f) << i;
    // Index 9 is the bone array's call, set after begin, the four camera parameters and the four
    // mesh parameters.
    EXPECT_EQ("setMatrixArray(BONEWORLDTM", operations(shaderOf(first))[9]);

    math::float4x4 out[2];
    // This array follows the mesh's own bone order, not the used bytes, so out[0] is bone0's
    // matrix.
    ASSERT_TRUE(mesh->getBoneMatrix4x3Array(camera, out, 2));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(pinned[size_t(i)], out[0].m[i / 4][i % 4], 1e-6f);
}

TEST_F(HgrMesh, LeavesOutWhatItCannotDrawSafely) {
    Node* bone = named("bone", root);
    mesh->addBone(bone, math::float3x4(1));
    const unsigned char outOfRange[1] = {1};
    // Byte 1 names a second bone the mesh lacks, so the first primitive is skipped, while the
    // second, now also priority 0, still renders.
    first->setUsedBones(outOfRange, 1);
    shaderOf(second)->priorityValue = 0;
    draw(0);
    EXPECT_TRUE(shaderOf(first)->calls.empty()); // a used-bone byte beyond the mesh's bones
    EXPECT_EQ(1u, second->renders.size());

    // A bone of another tree: the mesh is not drawn at all.
    lang::Ptr<Node> other = named("other");
    bone->linkTo(other);
    shaderOf(second)->calls.clear();
    draw(0);
    EXPECT_TRUE(shaderOf(second)->calls.empty());

    // Nor is a mesh the camera did not gather.
    lang::Ptr<Mesh> loose = new Mesh;
    loose->addPrimitive(second);
    lang::Array<hgr::Visual*> visuals;
    visuals.add(loose);
    lang::Array<int> priorities;
    priorities.add(0);
    // A null light sorter, and a mesh the camera never gathered, so none of its primitives are
    // drawn.
    camera->render(context, -100, 100, visuals, priorities, nullptr);
    EXPECT_TRUE(shaderOf(second)->calls.empty());
}

TEST_F(HgrMesh, PrimitivesWithoutAShaderAreNeverDrawn) {
    lang::Ptr<FakePrimitive> bare = primitiveWith(0);
    bare->setShader(nullptr);
    mesh->addPrimitive(bare);
    lang::Array<gr::Shader*> shaders;
    // getShaders lists only the primitives that have a shader, in primitive order, so the bare one
    // adds nothing.
    mesh->getShaders(shaders);
    ASSERT_EQ(2, shaders.size());
    EXPECT_EQ(first->shader(), shaders[0]);
    EXPECT_EQ(second->shader(), shaders[1]);

    // The one-argument render draws the tree itself: both shaded primitives with priorities 0 and
    // 5 render once, and the bare one never does.
    camera->render(context);
    EXPECT_EQ(1u, first->renders.size());
    EXPECT_EQ(1u, second->renders.size());
    EXPECT_TRUE(bare->renders.empty());
}

TEST_F(HgrMesh, BillboardTakesTheCamerasTurnAndKeepsScale) {
    // The camera is turned 0.4 about x; the mesh is turned 0.3 about y, moved to (1,2,3) and
    // scaled by 2.
    camera->setTransform(math::float3x4(math::float3x3(math::float3(1, 0, 0), 0.4f), math::float3(0, 0, -10)));
    mesh->setTransform(math::float3x4(math::float3x3(math::float3(0, 1, 0), 0.3f), math::float3(1, 2, 3),
                                      math::float3(2, 2, 2)));
    mesh->setBillBoard(true);
    // Per platform: the axis scale expected in WORLDTM and the number of recorded calls; GL2 keeps
    // 2 on every axis with 12 calls, while N3D gives -2, -2, 2 with 8.
    struct Case {
        gr::Context::PlatformType platform;
        math::float3 scale;
        size_t calls;
    } cases[] = {
        {gr::Context::PLATFORM_GL2, math::float3(2, 2, 2), 12},
        {gr::Context::PLATFORM_N3D, math::float3(-2, -2, 2), 8},
    };
    for (const Case& c : cases) {
        context->platformType = c.platform;
        shaderOf(first)->calls.clear();
        draw(0);
        // The billboard's world transform takes the camera's rotation in place of the mesh's own
        // turn, but keeps the mesh's position and scale.
        const math::float3x4 expected(camera->worldTransform().rotation(), math::float3(1, 2, 3), c.scale);
        const std::vector<float> world = value("WORLDTM");
        for (int i = 0; i < 12; ++i)
            EXPECT_NEAR(expected.m[i / 4][i % 4], world[size_t(i)], 1e-5f) << i;
        EXPECT_EQ(c.calls, shaderOf(first)->calls.size()); // n3d sets no camera parameters
    }
}

TEST_F(HgrMesh, EndsTheShaderWhenItDrawsNothingOrFails) {
    // With zero passes the calls are exactly begin() and end(), so no parameters and no passes are
    // set.
    shaderOf(first)->passes = 0;
    draw(0);
    EXPECT_EQ((std::vector<std::string>{"begin()", "end()"}), shaderOf(first)->calls);

    shaderOf(first)->passes = 1;
    shaderOf(first)->failBeginPass = true;
    shaderOf(first)->calls.clear();
    // The failing beginPass(0) is the second-last call, and end() still comes last before the
    // exception escapes.
    EXPECT_THROW(draw(0), gr::GraphicsException);
    EXPECT_EQ("beginPass(0)", shaderOf(first)->calls[shaderOf(first)->calls.size() - 2]);
    EXPECT_EQ("end()", shaderOf(first)->calls.back());
}

TEST_F(HgrMesh, BoundAroundThePrimitives) {
    lang::Ptr<Mesh> empty = new Mesh;
    // An empty mesh resets an earlier radius of 7 to 0 and puts its box at the origin.
    empty->setBoundRadius(7);
    empty->computeBound();
    expectNear(math::float3(0, 0, 0), empty->boundBoxMin());
    expectNear(math::float3(0, 0, 0), empty->boundBoxMax());
    EXPECT_EQ(0.f, empty->boundRadius());

    // The boxes 0..2 and 4..6 along x merge to (0,0,0)-(6,2,2).
    first->setBound(math::float3(0, 0, 0), math::float3(2, 2, 2), 1.8f);
    second->setBound(math::float3(4, 0, 0), math::float3(6, 2, 2), 1.8f);
    mesh->computeBound();
    expectNear(math::float3(0, 0, 0), mesh->boundBoxMin());
    expectNear(math::float3(6, 2, 2), mesh->boundBoxMax());
    EXPECT_FLOAT_EQ(3.8f, mesh->boundRadius());
    // The bound stays in the mesh's local space.
    EXPECT_FALSE(mesh->boundInWorldSpace());

    // One skinned primitive: infinite box, the radius as it was.
    mesh->addPrimitive(primitiveWith(0, true));
    mesh->computeBound();
    expectNear(math::float3(1e10f, 1e10f, 1e10f), mesh->boundBoxMax());
    EXPECT_FLOAT_EQ(3.8f, mesh->boundRadius());
}

TEST_F(HgrMesh, CopiesShareContentAndListEveryShader) {
    Light* light = lightAt(math::float3(0, 0, 0));
    mesh->addLight(light);
    // The camera node serves as the bone here.
    mesh->addBone(camera, math::float3x4(1));
    // Adding first again makes three primitives, so getShaders lists first's shader twice, once
    // per primitive.
    mesh->addPrimitive(first);
    lang::Ptr<Mesh> copy = static_cast<Mesh*>(mesh->clone());
    EXPECT_EQ(Node::NODE_MESH, copy->classId());
    ASSERT_EQ(3, copy->primitives());
    // The copy shares the same primitive, light and bone objects by pointer.
    EXPECT_EQ(first.ptr(), copy->getPrimitive(0));
    EXPECT_EQ(light, copy->getLight(0));
    EXPECT_EQ(camera, copy->getBone(0));
    lang::Array<gr::Shader*> shaders;
    copy->getShaders(shaders);
    ASSERT_EQ(3, shaders.size());
    EXPECT_EQ(first->shader(), shaders[0]);
    EXPECT_EQ(second->shader(), shaders[1]);
    EXPECT_EQ(first->shader(), shaders[2]);
}
