/*
 * Tests how Scene loads a file written by the tests' scene-file converter and what it derives
 * while loading. The checks cover root order, nearest-light assignment, user-property parsing for
 * perspective correction, billboards and particle systems, cube textures, depth limits and shader
 * paths. Loader owns the fake context, an in-memory resource manager, a temporary folder and the
 * content to write, and each load() rewrites the file from the current content before constructing
 * a Scene. Later tests cover scene operations on loaded or hand-built scenes: bounding boxes,
 * removal of lights and cameras, merge, clone, the default camera and applying animations.
 */
#include "../../../zo-core/tests/TempFolder.h"
#include "../ImageTestUtil.h"
#include "DebugCapture.h"
#include "FakeContext.h"
#include "MemoryResourceManager.h"
#include "ParticleTestUtil.h"
#include "RecordingVisual.h"
#include "SceneFileWriter.h"
#include "SceneGraphTestUtil.h"

#include <gr/GraphicsException.h>
#include <hgr/Camera.h>
#include <hgr/Dummy.h>
#include <hgr/Light.h>
#include <hgr/Lines.h>
#include <hgr/Mesh.h>
#include <hgr/ParticleSystem.h>
#include <hgr/Scene.h>
#include <io/DataCorruptedException.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hgr::Node;
using hgr::Scene;
using imgtest::thrownMessage;
using scenetest::named;
using scenetest::names;

namespace {

/** Writes content with the tests' converter and loads it on a "gl2" fake context. */
struct Loader {
    // Must be declared before the fields that use it and before any Scene, because meshes and
    // scenes are built on &context.
    FakeContext context;
    MemoryResourceManager resources;
    TempFolder folder;
    scenefile::Content content;
    hgr::ResourceManager* manager = &resources; // null: the context's default manager

    std::string path() const { return folder.path("test.hgr"); }

    lang::Ptr<Scene> load(const std::string& texturePath = "", const std::string& shaderPath = "",
                          const std::string& particlePath = "") {
        // Rewriting the file on every call lets a test change content or properties between loads
        // of the same Loader.
        folder.write("test.hgr", scenefile::write(content));
        return new Scene(&context, path().c_str(), manager, texturePath.c_str(),
                         shaderPath.c_str(), particlePath.c_str());
    }

    /** A mesh of one triangle around (0, 0, 0) to (1, 1, 0), placed at position. */
    lang::Ptr<hgr::Mesh> mesh(const char* name, const math::float3& position) {
        // The material is created only once, so every mesh in this content draws with the same
        // FakeShader.
        if (content.materials.empty()) {
            scenefile::Material material;
            material.name = "mat";
            material.file = "mesh-test";
            material.shader = new FakeShader("mat");
            content.materials.push_back(material);
        }
        lang::Ptr<gr::Primitive> triangle =
            scenefile::triangles(&context, content.materials[0].shader, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        content.primitives.push_back(triangle);
        lang::Ptr<hgr::Mesh> mesh = named<hgr::Mesh>(name);
        mesh->addPrimitive(triangle);
        mesh->setPosition(position);
        return mesh;
    }

    void properties(const std::vector<std::pair<const char*, const char*>>& texts) {
        // Assigns a new set each time, so a later call replaces earlier properties instead of
        // adding to them.
        content.properties = new hgr::UserPropertySet;
        for (const auto& text : texts)
            content.properties->put(text.first, text.second);
    }
};

lang::Ptr<hgr::Light> light(const char* name, const math::float3& position, bool enabled = true) {
    lang::Ptr<hgr::Light> light = named<hgr::Light>(name);
    light->setType(hgr::Light::TYPE_1);
    light->setPosition(position);
    light->setEnabled(enabled);
    return light;
}

int perspectiveCorrectionOf(Node* mesh) {
    // Works only when the node is a Mesh whose first primitive is a FakePrimitive, as with meshes
    // made by Loader::mesh.
    return static_cast<FakePrimitive*>(static_cast<hgr::Mesh*>(mesh)->getPrimitive(0))->perspectiveCorrection;
}

} // namespace

TEST(HgrScene, RootsEndInReverseFileOrder) {
    Loader loader;
    loader.content.roots = {named("a"), named("b"), named("c")};
    lang::Ptr<Scene> scene = loader.load();
    // Roots written as a, b, c come back as c, b, a, and the scene is named after the file path.
    EXPECT_EQ((std::vector<std::string>{"c", "b", "a"}), names(scene));
    EXPECT_EQ(loader.path(), std::string(scene->name().c_str()));
    EXPECT_EQ(Node::NODE_SCENE, scene->classId());
}

TEST(HgrScene, EachMeshGetsTheNearestEnabledLight) {
    Loader loader;
    // "far" sits 10 units from "right" and 0 units from the disabled "off". Getting "right" shows
    // that disabled lights are skipped even when they are the nearest.
    loader.content.roots = {loader.mesh("near", {0, 0, 0}), loader.mesh("far", {100, 0, 0}),
                            light("left", {-5, 0, 0}), light("right", {90, 0, 0}), light("off", {100, 0, 0}, false)};
    lang::Ptr<Scene> scene = loader.load();
    for (auto expected : {std::make_pair("near", "left"), std::make_pair("far", "right")}) {
        auto* mesh = static_cast<hgr::Mesh*>(scene->getNodeByName(expected.first));
        ASSERT_EQ(1, mesh->lights()) << expected.first;
        EXPECT_EQ(expected.second, std::string(mesh->getLight(0)->name().c_str()));
    }

    Loader dark;
    // With only a disabled light in the file, every mesh ends up with no lights rather than with
    // the disabled one.
    dark.content.roots = {dark.mesh("a", {0, 0, 0}), dark.mesh("b", {1, 0, 0}), light("off", {0, 0, 0}, false)};
    lang::Ptr<Scene> unlit = dark.load();
    EXPECT_EQ(0, static_cast<hgr::Mesh*>(unlit->getNodeByName("a"))->lights());
    EXPECT_EQ(0, static_cast<hgr::Mesh*>(unlit->getNodeByName("b"))->lights());
}

TEST(HgrScene, PerspectiveCorrectionAndBillboard) {
    struct Row {
        const char* text;
        int level; // -1 for a refusal
    };
    // The expected levels show that the key ignores case and spaces around '=' are accepted.
    // Fractions are cut toward zero: 100.9 gives 100, -0.5 gives 0 and 42.7 gives 42. Values that
    // are whole numbers outside 0 to 100, such as 101 and -1, make the load fail.
    const Row rows[] = {{"PerspectiveCorrection=100", 100}, {"perspectivecorrection = 100.9", 100},
                        {"PERSPECTIVECORRECTION=0", 0},     {"PerspectiveCorrection=-0.5", 0},
                        {"PerspectiveCorrection=42.7", 42}, {"PerspectiveCorrection=101", -1},
                        {"PerspectiveCorrection=-1", -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Loader loader;
        loader.content.roots = {loader.mesh("box", {0, 0, 0}), named<hgr::Camera>("cam")};
        // The camera's value of 500 never causes a refusal in the rows that load, so the range
        // check applies only to the mesh's property.
        loader.properties({{"box", row.text}, {"cam", "PerspectiveCorrection=500"}});
        if (row.level < 0) {
            EXPECT_EQ("Failed parse PerspectiveCorrection=<level 0-100> User Property field from object \"box\" in "
                      "scene \"" + loader.path() + "\"",
                      thrownMessage<io::DataCorruptedException>([&] { loader.load(); }));
            continue;
        }
        lang::Ptr<Scene> scene = loader.load();
        EXPECT_EQ(row.level, perspectiveCorrectionOf(scene->getNodeByName("box")));
        EXPECT_FALSE(static_cast<hgr::Mesh*>(scene->getNodeByName("box"))->billBoard());
    }

    Loader loader;
    loader.content.roots = {loader.mesh("box", {0, 0, 0}), loader.mesh("plain", {0, 0, 0})};
    loader.properties({{"box", "Billboard=0"}, {"plain", "other=1"}});
    lang::Ptr<Scene> scene = loader.load();
    EXPECT_TRUE(static_cast<hgr::Mesh*>(scene->getNodeByName("box"))->billBoard()); // present is enough
    EXPECT_FALSE(static_cast<hgr::Mesh*>(scene->getNodeByName("plain"))->billBoard());
    // A mesh without the property keeps -1 as its level.
    EXPECT_EQ(-1, perspectiveCorrectionOf(scene->getNodeByName("plain")));
}

TEST(HgrScene, ParticleSystemsFromProperties) {
    Loader loader;
    loader.resources.particleDescription = particletest::describe(particletest::still());
    loader.content.roots = {named<hgr::Dummy>("fire"), named<hgr::Dummy>("smoke")};
    named("child", loader.content.roots[0]);
    const std::string folder = loader.folder.path();
    // A text stored under the inserted system's own name must not insert another.
    const std::string inserted = folder + "/fx/smoke.prs";
    loader.properties({{"fire", "particle=smoke\ntime=2.5"}, {"smoke", "Particle = smoke"},
                       {inserted.c_str(), "particle=smoke"}});
    lang::Ptr<Scene> scene = loader.load("tex", "shaders", folder + "/fx");
    // Each request is recorded as "path|texturePath|shaderPath". Exactly two requests means one
    // per owner and none from the inserted nodes.
    EXPECT_EQ((std::vector<std::string>{inserted + "|tex|shaders", inserted + "|tex|shaders"}),
              loader.resources.particleRequests);
    for (auto expected : {std::make_pair("fire", 2.5f), std::make_pair("smoke", 0.f)}) {
        Node* owner = scene->getNodeByName(expected.first);
        // Each system is inserted as the owner's first child, ahead of the children that were
        // already there, and it gets no children of its own.
        ASSERT_EQ(Node::NODE_PARTICLESYSTEM, owner->firstChild()->classId());
        // The delay comes from the "time" line in the same property text, and it defaults to 0
        // when that line is absent.
        EXPECT_EQ(expected.second, static_cast<hgr::ParticleSystem*>(owner->firstChild())->delay());
        EXPECT_EQ(nullptr, owner->firstChild()->firstChild());
    }
    EXPECT_EQ("child", std::string(scene->getNodeByName("fire")->firstChild()->nextSibling()->name().c_str()));

    // Without a particle folder the scene file's own folder is used.
    loader.resources.particleRequests.clear();
    loader.properties({{"fire", "particle=smoke"}});
    loader.load();
    // The texture and shader paths are empty here, which leaves the two fields after the
    // separators blank.
    EXPECT_EQ((std::vector<std::string>{folder + "/smoke.prs||"}), loader.resources.particleRequests);
}

TEST(HgrScene, WithoutPropertiesNothingIsAppliedOrPrinted) {
    Loader loader;
    loader.resources.particleDescription = particletest::describe(particletest::still());
    loader.content.roots = {loader.mesh("box", {0, 0, 0})};
    lang::Ptr<Scene> scene = loader.load();
    EXPECT_EQ(nullptr, scene->userProperties());
    EXPECT_TRUE(loader.resources.particleRequests.empty());
    DebugCapture capture;
    scene->printHierarchy();
    // The print is a 57-dash rule, the scene name, and then each child indented by four spaces,
    // with no property block when there are no properties.
    EXPECT_EQ((std::vector<std::string>{std::string(57, '-') + "\n", loader.path() + "\n", "    box\n"}),
              capture.lines());
}

TEST(HgrScene, PrintsThePropertyBlock) {
    Loader loader;
    loader.content.roots = {named("a"), named("b")};
    loader.properties({{"a", "x=1"}});
    lang::Ptr<Scene> scene = loader.load();
    DebugCapture capture;
    scene->printHierarchy();
    const std::string rule = std::string(57, '-') + "\n";
    const std::string name = loader.path();
    // Children print in scene order, b then a. The property block repeats the rule and lists the
    // scene and each node as "name:" followed by its text indented by two spaces, which is an
    // empty indented line for nodes without properties.
    EXPECT_EQ((std::vector<std::string>{rule, name + "\n", "    b\n", "    a\n", rule, name + ":\n", "  \n", "b:\n",
                                        "  \n", "a:\n", "  x=1\n"}),
              capture.lines());
}

TEST(HgrScene, CubeTexturesNeedTheContextsSupport) {
    Loader loader;
    loader.content.textures = {{"sky", 1}};
    loader.content.roots = {named("a")};
    // Through the context's default manager: both desktop back ends refuse cube textures.
    loader.manager = nullptr;
    // The same loader is reused after the refusal, and only the fake context's flag changes
    // between the two loads.
    EXPECT_EQ("Cube textures not supported", thrownMessage<gr::GraphicsException>([&] { loader.load(); }));
    loader.context.fakeCubeTextures = true;
    lang::Ptr<Scene> scene = loader.load();
    // The cube texture is requested by its name joined to the scene file's folder.
    EXPECT_EQ(loader.folder.path("sky"), loader.context.cubeTextureRequests.back());
    EXPECT_NE(nullptr, scene->firstChild());
}

TEST(HgrScene, DepthIsBounded) {
    for (int depth : {1024, 1025}) {
        SCOPED_TRACE(depth);
        Loader loader;
        lang::Ptr<Node> top = named("n0");
        Node* parent = top;
        for (int i = 1; i < depth; ++i)
            parent = named(("n" + std::to_string(i)).c_str(), parent);
        loader.content.roots = {top};
        // Exactly 1024 levels load, while 1025 fails and names the first node past the limit,
        // n1024.
        if (depth > Scene::MAX_DEPTH) {
            EXPECT_EQ("Failed to load scene \"" + loader.path() + "\". Node hierarchy deeper than 1024 levels at \"n1024\".",
                      thrownMessage<io::DataCorruptedException>([&] { loader.load(); }));
        } else {
            lang::Ptr<Scene> scene = loader.load();
            // n0 has depth 1 under the scene, so the deepest node, n1023, has depth 1024.
            EXPECT_EQ(depth, scene->getNodeByName("n1023")->depth());
            // Cloning a scene at the maximum depth must also succeed.
            lang::Ptr<Node> copy = scene->clone();
        }
    }
}

TEST(HgrScene, ShaderFolderServesLineSets) {
    Loader loader;
    lang::Ptr<hgr::Lines> wire = new hgr::Lines(&loader.context, "any");
    wire->setName("wire");
    loader.content.roots = {wire.ptr()};
    loader.load("", "/data/shaders", "");
    // The line set's "lines-alpha" shader is looked up in the given shader folder.
    EXPECT_EQ("/data/shaders/lines-alpha", loader.context.shaderRequests.back());
    // A folder too long to join fails instead of being cut into another.
    const std::string longFolder(300, 'f');
    EXPECT_EQ("Too long path name: \"" + longFolder + "\" and \"lines-alpha\"",
              thrownMessage<io::IOException>([&] { loader.load("", longFolder, ""); }));
}

TEST(HgrScene, BoundBox) {
    lang::Ptr<Scene> scene = new Scene;
    math::float3 min(9, 9, 9);
    math::float3 max(9, 9, 9);
    // An empty scene reports a zero box and overwrites the 9s put in beforehand.
    scene->getBoundBox(&min, &max);
    scenetest::expectNear(math::float3(0, 0, 0), min);
    scenetest::expectNear(math::float3(0, 0, 0), max);

    auto* bounded = named<RecordingVisual>("bounded", scene);
    bounded->setBoundBox(math::float3(-1, -2, -3), math::float3(1, 2, 3));
    bounded->setBoundRadius(4);
    // Neither the ±100 box of this visual nor the ±50 world box below shows up in the expected
    // result, so only "bounded" and "turned" contribute.
    auto* unbounded = named<RecordingVisual>("unbounded", scene); // radius MAX_BOUND
    unbounded->setBoundBox(math::float3(-100, -100, -100), math::float3(100, 100, 100));
    auto* world = named<RecordingVisual>("world", scene);
    world->setBoundBoxWorld(math::float3(-50, -50, -50), math::float3(50, 50, 50));
    world->setBoundRadius(1);
    Node* holder = named("holder", scene);
    holder->setPosition(math::float3(10, 0, 0));
    // A quarter turn about z maps turned's box (0,0,0)–(2,1,1) to x in [-1,0], y in [0,2] and z in
    // [0,1]. The holder's offset then moves x to [9,10], which gives max x 10.
    holder->setRotation(math::float3x3(math::float3(0, 0, 1), 1.5707964f));
    auto* turned = named<RecordingVisual>("turned", holder);
    turned->setBoundBox(math::float3(0, 0, 0), math::float3(2, 1, 1));
    turned->setBoundRadius(2);
    scene->setPosition(math::float3(0, 0, 5)); // the box is in the scene's own space
    scene->getBoundBox(&min, &max);
    // The scene's own z offset of 5 does not move the result, so max z stays 3 from "bounded".
    scenetest::expectNear(math::float3(-1, -2, -3), min);
    scenetest::expectNear(math::float3(10, 2, 3), max);
}

TEST(HgrScene, RemoveLightsAndCameras) {
    lang::Ptr<Scene> scene = new Scene;
    Node* keep = named("keep", scene);
    named<hgr::Camera>("cam", keep);
    hgr::Light* parentLight = named<hgr::Light>("parent light", scene);
    named<hgr::Mesh>("lit", parentLight);
    named<hgr::Light>("last", named("holder", scene)); // last in pre-order
    scene->removeLightsAndCameras();
    // The camera and the childless light "last" are gone. "parent light" still holds its mesh
    // "lit" and stays in the walk.
    EXPECT_EQ((std::vector<std::string>{"", "holder", "parent light", "lit", "keep"}), scenetest::walk(scene, scene));
}

TEST(HgrScene, MergeMovesChildrenAndAnimations) {
    auto animation = [] {
        return new hgr::TransformAnimation(hgr::TransformAnimation::REPEAT, nullptr, nullptr, nullptr, 1, 1, 1);
    };
    Loader loader;
    loader.content.roots = {named("c")};
    loader.content.animations = {{"c", animation()}};
    lang::Ptr<Scene> target = loader.load();
    Loader other;
    // Loading reverses the roots, as the assertion below checks.
    other.content.roots = {named("b"), named("a")}; // a, b after loading
    other.content.animations = {{"b", animation()}, {"a", animation()}};
    lang::Ptr<Scene> source = other.load();
    ASSERT_EQ((std::vector<std::string>{"a", "b"}), names(source));

    hgr::TransformAnimation* replaced = target->transformAnimations()->get("c");
    source->transformAnimations()->put("c", animation());
    // Source's "c" animation collides with target's, and the assertions below show that source's
    // animation wins.
    target->merge(source);
    // The moved children come first in target, in reverse of source's order, and source ends with
    // no children.
    EXPECT_EQ((std::vector<std::string>{"b", "a", "c"}), names(target));
    EXPECT_EQ(nullptr, source->firstChild());
    EXPECT_EQ(3, target->transformAnimations()->size());
    EXPECT_NE(replaced, target->transformAnimations()->get("c"));
    EXPECT_EQ(source->transformAnimations()->get("c"), target->transformAnimations()->get("c"));

    // Only the other scene has a set: it is shared.
    lang::Ptr<Scene> empty = new Scene;
    empty->merge(source);
    EXPECT_EQ(source->transformAnimations(), empty->transformAnimations());

    // Merging a scene into itself leaves its children unchanged.
    target->merge(target);
    EXPECT_EQ((std::vector<std::string>{"b", "a", "c"}), names(target));
}

TEST(HgrScene, CopiesShareTheSetsAndCopyTheFog) {
    Loader loader;
    loader.content.roots = {named("a")};
    loader.content.fogType = 1;
    loader.content.fogStart = 10;
    loader.content.fogEnd = 110;
    loader.content.fogColor = math::float3(0.25f, 0.5f, 1);
    loader.content.animations = {
        {"a", new hgr::TransformAnimation(hgr::TransformAnimation::REPEAT, nullptr, nullptr, nullptr, 1, 1, 1)}};
    loader.properties({{"a", "x=1"}});
    lang::Ptr<Scene> scene = loader.load();
    // The clone shares the animation and property sets by pointer, copies the fog values and gets
    // children of its own.
    lang::Ptr<Scene> copy = static_cast<Scene*>(scene->clone());
    EXPECT_EQ(scene->transformAnimations(), copy->transformAnimations());
    EXPECT_EQ(scene->userProperties(), copy->userProperties());
    EXPECT_EQ(Scene::FOG_LINEAR, copy->fogType());
    EXPECT_EQ(110.f, copy->fogEnd());
    EXPECT_EQ(0.5f, copy->fogColor().y);
    EXPECT_EQ((std::vector<std::string>{"a"}), names(copy));
    EXPECT_NE(scene->firstChild(), copy->firstChild());
}

TEST(HgrScene, CopiedMeshesUseTheCopiedBonesAndLights) {
    Loader loader;
    lang::Ptr<hgr::Mesh> skin = loader.mesh("skin", {0, 0, 0});
    lang::Ptr<Node> arm = named("arm");
    skin->addBone(named("hand", arm), math::float3x4(1));
    loader.content.roots = {skin, arm, light("lamp", {1, 0, 0}), named<hgr::Camera>("cam")};
    lang::Ptr<Scene> scene = loader.load();
    auto* original = static_cast<hgr::Mesh*>(scene->getNodeByName("skin"));
    lang::Ptr<Scene> copy = static_cast<Scene*>(scene->clone());
    auto* copied = static_cast<hgr::Mesh*>(copy->getNodeByName("skin"));
    ASSERT_EQ(1, copied->bones());
    // Bones and lights of the cloned mesh point at the clone's own nodes, while the original mesh
    // keeps pointing at the original's nodes.
    EXPECT_EQ(copy->getNodeByName("hand"), copied->getBone(0));
    ASSERT_EQ(1, copied->lights());
    EXPECT_EQ(copy->getNodeByName("lamp"), copied->getLight(0));
    EXPECT_EQ(scene->getNodeByName("hand"), original->getBone(0));
    EXPECT_EQ(scene->getNodeByName("lamp"), original->getLight(0));

    // The copy draws its skinned mesh with its own camera.
    auto* triangle = static_cast<FakePrimitive*>(copied->getPrimitive(0));
    hgr::Camera* camera = copy->camera();
    camera->setOrthographicProjection();
    camera->render(&loader.context);
    // One recorded render shows the cloned skinned mesh drew through the clone's camera, with
    // bones inside the clone.
    EXPECT_EQ(1u, triangle->renders.size());

    // A bone outside the scene stays what it was.
    lang::Ptr<Node> outside = named("outside");
    original->addBone(outside, math::float3x4(1));
    lang::Ptr<Scene> second = static_cast<Scene*>(scene->clone());
    auto* secondMesh = static_cast<hgr::Mesh*>(second->getNodeByName("skin"));
    EXPECT_EQ(second->getNodeByName("hand"), secondMesh->getBone(0));
    // A bone that is not in the scene is kept as the same node, while bone 0 is still remapped to
    // the copy.
    EXPECT_EQ(outside.ptr(), secondMesh->getBone(1));
}

TEST(HgrScene, DefaultCamera) {
    lang::Ptr<Scene> scene = new Scene;
    named("a", scene);
    // camera() creates a camera as the first child when none exists, and a second call returns
    // that same camera instead of adding another.
    hgr::Camera* camera = scene->camera();
    EXPECT_EQ(camera, scene->firstChild());
    EXPECT_EQ(camera, scene->camera());
    EXPECT_EQ(2, int(names(scene).size()));
}

TEST(HgrScene, ApplyAnimations) {
    lang::Ptr<Scene> scene = new Scene;
    lang::Ptr<hgr::ParticleSystem> system = new hgr::ParticleSystem(particletest::describe(particletest::still()));
    system->linkTo(named("holder", scene));
    // Even without an animation set, the step of 0.5 advances the particle system's time.
    scene->applyAnimations(0, 0.5f); // no set: particles still advance
    EXPECT_EQ(0.5f, system->time());

    Loader loader;
    loader.content.roots = {named("moved")};
    lang::Ptr<hgr::KeyframeSequence> positions = new hgr::KeyframeSequence(2, gr::VertexFormat::V3_32);
    positions->setKeyframe(0, math::float4(0, 0, 0, 0));
    positions->setKeyframe(1, math::float4(10, 0, 0, 0));
    loader.content.animations = {
        {"moved", new hgr::TransformAnimation(hgr::TransformAnimation::STOP, positions, nullptr, nullptr, 1, 1, 1)}};
    lang::Ptr<Scene> loaded = loader.load();
    named("still", loaded)->setPosition(math::float3(3, 0, 0));
    loaded->applyAnimations(0.5f, 0);
    // At time 0.5, halfway between the two keyframes at x = 0 and x = 10, the node sits at x = 5,
    // and the node without an animation keeps its position of 3.
    EXPECT_NEAR(5.f, loaded->getNodeByName("moved")->transform().m[0][3], 1e-3f);
    EXPECT_EQ(3.f, loaded->getNodeByName("still")->transform().m[0][3]);
}
