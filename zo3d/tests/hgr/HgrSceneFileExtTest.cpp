/*
 * Checks the hgr scene file format against a Python script in the extension directory. Scenes the
 * script writes for versions 190 to 193 must load with the expected nodes, hierarchy, transforms,
 * lights, meshes, fog and animations. A scene written by scenefile::write must pass the script's
 * section-by-section walk. 16-bit quantised float4 arrays, both decoded and encoded here, must
 * match the script's numpy results.
 */
#include "../../../zo-core/tests/TempFolder.h"
#include "../ImageTestUtil.h"
#include "FakeContext.h"
#include "MemoryResourceManager.h"
#include "SceneFileTestUtil.h"
#include "SceneFileWriter.h"
#include "SceneGraphTestUtil.h"
#include "TreePath.h"

#include <hgr/Camera.h>
#include <hgr/Dummy.h>
#include <hgr/Light.h>
#include <hgr/Lines.h>
#include <hgr/Mesh.h>
#include <hgr/Scene.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using scenetest::names;

namespace {

std::string script(const std::string& arguments) {
    // Runs scene_file.py from the extension directory with the configured Python 3 interpreter and
    // returns what it prints.
    return imgtest::commandOutput(ZO_PYTHON3 " " + zotest::treePath(ZO_HGR_EXT_DIR) + "/scene_file.py " + arguments);
}

} // namespace

TEST(HgrSceneFileExt, FilesWrittenByPythonLoad) {
    for (int version : {190, 191, 192, 193}) {
        SCOPED_TRACE(version);
        TempFolder folder;
        const std::string path = folder.path("python.hgr");
        script("write " + std::to_string(version) + " " + path);
        FakeContext context;
        MemoryResourceManager resources;
        lang::Ptr<hgr::Scene> scene = new hgr::Scene(&context, path.c_str(), &resources, "", "", "");
        // Top-level node order as loaded, with lamp under cam and wire under dummy.
        EXPECT_EQ((std::vector<std::string>{"b", "a", "dummy", "cam", "box"}), names(scene));
        EXPECT_EQ((std::vector<std::string>{"lamp"}), names(scene->getNodeByName("cam")));
        EXPECT_EQ((std::vector<std::string>{"wire"}), names(scene->getNodeByName("dummy")));
        EXPECT_FLOAT_EQ(1.f, static_cast<hgr::Camera*>(scene->getNodeByName("cam"))->horizontalFov());
        EXPECT_EQ(hgr::Light::TYPE_2, static_cast<hgr::Light*>(scene->getNodeByName("lamp"))->type());
        const math::float3x4& tm = scene->getNodeByName("box")->transform();
        EXPECT_EQ(1.f, tm.m[0][0]);
        EXPECT_EQ(0.f, tm.m[0][1]);
        EXPECT_EQ(0.9999f, tm.m[2][2]);
        EXPECT_EQ(0.5f, tm.m[2][3]);
        // The box's id is 5 from version 191 and 0 in version 190.
        EXPECT_EQ(version >= 191 ? 5 : 0, scene->getNodeByName("box")->id());
        auto* box = static_cast<hgr::Mesh*>(scene->getNodeByName("box"));
        ASSERT_EQ(1, box->primitives());
        EXPECT_EQ(1.f, box->getPrimitive(0)->boundMax().y);
        EXPECT_EQ(scene->getNodeByName("lamp"), box->getLight(0));
        EXPECT_TRUE(box->billBoard());
        EXPECT_EQ(2, static_cast<hgr::Lines*>(scene->getNodeByName("wire"))->lines());
        EXPECT_EQ(hgr::Scene::FOG_LINEAR, scene->fogType());
        hgr::TransformAnimationSet* animations = scene->transformAnimations();
        ASSERT_EQ(7, animations->size());
        hgr::TransformAnimation* vector = animations->get("box");
        // Only versions 192 and 193 give the box a position animation.
        EXPECT_EQ(version >= 192, vector->positionAnim() != nullptr);
        if (version >= 192) {
            EXPECT_EQ(version == 193 ? 3.f : 0.2f, vector->endTime()); // two rotation keys at rate 10
        }
        EXPECT_EQ(nullptr, animations->get("cam")->positionAnim());
        EXPECT_NEAR(1.f, animations->get("cam")->getPositionKey(0).x, 1e-4f);
        EXPECT_EQ(2.f, animations->get("lamp")->getPositionKey(2).y);
    }
}

// Builds one of each node kind, with a mesh that has a triangle primitive and a Lines bone, plus a
// material, a texture, animations and user properties. The result is written to a file for the
// script to walk.
TEST(HgrSceneFileExt, WrittenFilesWalkSectionBySection) {
    FakeContext context;
    scenefile::Content content;
    scenefile::Material material;
    material.name = "mat";
    material.file = "mesh-test";
    material.shader = new FakeShader("mat");
    material.textures = {{"BASEMAP", 0}};
    material.vectors = {{"DIFFUSE", math::float4(1, 1, 1, 1)}};
    content.materials.push_back(material);
    content.textures = {{"wood.png", 0}};
    lang::Ptr<gr::Primitive> triangle =
        scenefile::triangles(&context, material.shader, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    content.primitives.push_back(triangle);
    lang::Ptr<hgr::Mesh> box = scenetest::named<hgr::Mesh>("box");
    box->addPrimitive(triangle);
    lang::Ptr<hgr::Lines> wire = new hgr::Lines(&context, "lines-alpha");
    wire->addLine(math::float3(0, 0, 0), math::float3(1, 0, 0), math::float4(1, 1, 1, 1));
    wire->addPath(0, 0);
    box->addBone(wire, math::float3x4(1));
    content.roots = {box.ptr(), scenetest::named<hgr::Camera>("cam"), scenetest::named<hgr::Light>("lamp"),
                     scenetest::named<hgr::Dummy>("dummy"), wire.ptr(), scenetest::named("plain")};
    lang::Ptr<hgr::TransformAnimation::Float3Anim> positions = new hgr::TransformAnimation::Float3Anim;
    for (int i = 0; i < 4; ++i)
        positions->keys.add(math::float4(float(i), 0, 0, 0));
    lang::Ptr<hgr::KeyframeSequence> rotations = new hgr::KeyframeSequence(3, gr::VertexFormat::V4_32);
    // Adds one animation per node in file order. The parity of the list size alternates them: the
    // first node gets a STOP animation without positions, the second a REPEAT one with the four
    // position keys, and so on.
    for (hgr::Node* node : scenefile::fileOrder(content)) {
        hgr::TransformAnimation* animation =
            content.animations.size() % 2
                ? new hgr::TransformAnimation(hgr::TransformAnimation::REPEAT, positions, rotations, nullptr, 1, 1, 1, 4)
                : new hgr::TransformAnimation(hgr::TransformAnimation::STOP, nullptr, rotations, nullptr, 1, 1, 1);
        content.animations.push_back({node->name().c_str(), animation});
    }
    content.properties = new hgr::UserPropertySet;
    content.properties->put("box", "billboard=1");
    TempFolder folder;
    const std::string path = folder.write("written.hgr", scenefile::write(content));
    // The script's output must begin with its report that every section was checked.
    EXPECT_EQ(0u, script("walk " + path).find("sections 0-9 checked"));
    // Compares the start of the file's leading 16-byte dump with a fixed header.
    EXPECT_EQ(0u, imgtest::commandOutput("xxd -l 16 " + path).find("00000000: 6867 7266 00c1"));
}

TEST(HgrSceneFileExt, QuantisedKeysMatchNumpy) {
    TempFolder folder;
    const std::string input = folder.path("keys.bin");
    script("keys-input " + input);
    const std::string data = TempFolder::read(input);
    // Prefixes the script's data with a version 193 header so the stream reads it as that version.
    scenetest::Reading reading(scenetest::Bytes().header(193).s + data);
    hgr::SceneInputStream& in = reading.in;
    scenetest::Writing decoded;
    scenetest::Writing encoded;
    const int arrays = in.readInt();
    for (int i = 0; i < arrays; ++i) {
        // Each array has a count, n quantised keys and then n full-precision keys. The decoded
        // keys are written out before the same vector is overwritten with the full-precision ones,
        // which are then re-encoded.
        const int n = in.readInt();
        std::vector<math::float4> keys(n);
        in.readFloat4Array16(keys.data(), n);
        for (const math::float4& key : keys)
            decoded.out.writeFloat4(key);
        for (math::float4& value : keys)
            value = in.readFloat4();
        encoded.out.writeFloat4Array16(keys.data(), n);
    }
    folder.write("decoded.bin", decoded.body());
    folder.write("encoded.bin", encoded.body());
    // The script compares both outputs with its own numpy decoding and encoding of the same input.
    EXPECT_EQ("ok\n", script("keys-check " + input + " " + folder.path("decoded.bin") + " " +
                             folder.path("encoded.bin")));
}
