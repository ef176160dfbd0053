/*
 * Tests the hgr render pipes against a fake graphics context that records render targets, clears,
 * shaders and primitive usage. PipeSetup gathers a camera's visuals and nodes and stays valid
 * until the context presents. DefaultPipe sets fog values and a technique on each visual's shaders
 * and draws a priority range in a set order. GlowPipe loads its effects, then chains its render
 * targets and swaps its trail textures each frame. Scene tests build a PipeScene, call
 * setup->setup(camera) before any render, and read the draw order back from a shared log of
 * "name@priority" entries.
 */
#include "../ImageTestUtil.h"
#include "FakeContext.h"
#include "RecordingVisual.h"
#include "SceneGraphTestUtil.h"

#include <gr/ContextObject.h>
#include <gr/GraphicsException.h>
#include <hgr/Camera.h>
#include <hgr/DefaultPipe.h>
#include <hgr/GlowPipe.h>
#include <hgr/PipeSetup.h>
#include <hgr/Scene.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hgr::Camera;
using hgr::PipeSetup;
using hgr::Scene;
using scenetest::named;

namespace {

/** A scene, its camera at the origin looking down +z and a visual per priority, nearer for a lower z. */
struct PipeScene {
    // Fields initialise in declaration order, so context and scene exist before camera and setup
    // are built from them; reordering these members would hand a null pointer to named() or the
    // PipeSetup.
    lang::Ptr<FakeContext> context = new FakeContext; // the setup holds it
    lang::Ptr<Scene> scene = new Scene;
    Camera* camera = named<Camera>("camera", scene);
    std::vector<std::string> log;
    lang::Ptr<PipeSetup> setup = new PipeSetup(context);

    // Adds a named RecordingVisual that writes to the shared log and owns one FakeShader named
    // after it with the given priority. The visual sits at (0, 0, z), so with the camera looking
    // down +z a lower z is nearer.
    RecordingVisual* visual(const char* name, int priority, float z) {
        auto* visual = named<RecordingVisual>(name, scene);
        visual->log = &log;
        visual->shaders.push_back(new FakeShader(name));
        visual->shaders.back()->priorityValue = priority;
        visual->setPosition(math::float3(0, 0, z));
        return visual;
    }

    /** The log entries of visuals drawn at their own shader's priority. */
    std::vector<std::string> drawn() {
        // Splits each entry at '@', finds the visual's shader by the name before it, and keeps the
        // entry only when the number after it equals that shader's priority; "odd far@3" is kept
        // for a shader of priority 3, while passes at other priorities are dropped.
        std::vector<std::string> out;
        for (const std::string& entry : log) {
            const size_t at = entry.find('@');
            if (shader(entry.substr(0, at).c_str())->priorityValue == std::stoi(entry.substr(at + 1)))
                out.push_back(entry);
        }
        return out;
    }

    FakeShader* shader(const char* name) {
        // The node is cast to RecordingVisual without a check, so the name must belong to a visual
        // made by visual(); the first shader is the one visual() added.
        return static_cast<RecordingVisual*>(scene->getNodeByName(name))->shaders[0];
    }
};

/** A visual whose shaders cannot be gathered. */
class FailingVisual : public RecordingVisual {
public:
    // Throws while the setup gathers shaders, so setup() fails part way through a frame.
    void getShaders(lang::Array<gr::Shader*>&) override { throw lang::Exception(lang::Format("no shaders")); }
};

} // namespace

TEST(HgrPipe, SetupValidUntilTheFramePresents) {
    PipeScene s;
    s.visual("a", 0, 5);
    // A new setup is invalid until setup() runs; afterwards it holds one visual and three nodes.
    EXPECT_FALSE(s.setup->valid());
    s.setup->setup(s.camera);
    EXPECT_TRUE(s.setup->valid());
    EXPECT_EQ(1, s.setup->visuals().size());
    EXPECT_EQ(3, s.setup->nodes().size()); // the scene, the camera and a
    s.context->statistics().reset(); // the game resets its statistics every frame
    EXPECT_TRUE(s.setup->valid());
    // Presenting ends the frame and invalidates the setup until setup() is called again.
    s.context->present();
    EXPECT_FALSE(s.setup->valid());
    s.setup->setup(s.camera);
    EXPECT_TRUE(s.setup->valid());
}

// The context's scale and bias apply to the camera's angle during setup only: 0.5 * 1.5 + 0.25 =
// 1.0 gives the projection, and the camera's own field of view reads 1.5 again afterwards.
TEST(HgrPipe, SetupAdjustsTheAngleAndPutsItBack) {
    PipeScene s;
    s.visual("a", 0, 5);
    s.context->fovScaleBias = math::float2(0.5f, 0.25f);
    s.context->platformType = gr::Context::PLATFORM_N3D; // no mirroring here
    s.camera->setHorizontalFov(1.5f);
    s.setup->setup(s.camera);
    EXPECT_FLOAT_EQ(1.5f, s.camera->horizontalFov());
    EXPECT_EQ(1.f, s.camera->cachedWorldTransform().m[0][0]);
    // A separate camera set straight to the adjusted angle of 1.0 gives the projection that the
    // scene camera should have cached.
    Camera adjusted;
    adjusted.setHorizontalFov(0.5f * 1.5f + 0.25f);
    lang::Array<hgr::Node*> nodes;
    nodes.add(&adjusted);
    adjusted.cacheTransforms(s.context, nodes);
    scenetest::expectNear(adjusted.projectionTransform(), s.camera->projectionTransform());

    // A visual whose shaders throw makes setup() fail, yet the angle is still put back to 1.5.
    lang::Ptr<FailingVisual> failing = new FailingVisual;
    failing->linkTo(s.scene);
    EXPECT_THROW(s.setup->setup(s.camera), lang::Exception);
    EXPECT_FLOAT_EQ(1.5f, s.camera->horizontalFov());
}

// Linear fog from 10 to 110 gives FOG_RANGE {10, 110, 0.01, 0}, with 0.01 = 1 / (110 - 10), and
// the colour with alpha 1. FOG_NONE and the unnamed type 2 both leave range and colour all zero.
TEST(HgrPipe, DefaultPipeFogAndTechnique) {
    struct Row {
        int fogType;
        std::vector<float> range;
        std::vector<float> color;
    };
    const Row rows[] = {{Scene::FOG_LINEAR, {10, 110, 0.01f, 0}, {0.25f, 0.5f, 1, 1}},
                        {Scene::FOG_NONE, {0, 0, 0, 0}, {0, 0, 0, 0}},
                        {2, {0, 0, 0, 0}, {0, 0, 0, 0}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fogType);
        PipeScene s;
        s.visual("a", 0, 5);
        s.visual("b", 1, 6);
        s.scene->setFog(Scene::FogType(row.fogType), 10, 110, math::float3(0.25f, 0.5f, 1));
        s.setup->setup(s.camera);
        // A 40-character technique name comes back from each shader as its first 31 characters.
        const std::string technique(40, 't');
        hgr::DefaultPipe pipe(s.setup, technique.c_str(), -100, 100);
        lang::Ptr<FakeTexture> target = new FakeTexture(64, 64, gr::SurfaceFormat::A8R8G8B8, 8);
        pipe.render(target, s.context, s.scene, s.camera);
        for (const char* name : {"a", "b"}) {
            FakeShader* shader = s.shader(name);
            EXPECT_EQ(row.range, shader->values().at("FOG_RANGE").floats);
            EXPECT_EQ(row.color, shader->values().at("FOG_COLOR").floats);
            EXPECT_EQ(std::string(31, 't'), shader->technique());
        }
        // The pipe renders into the given target, and b at priority 1 is drawn before a at
        // priority 0.
        EXPECT_EQ((std::vector<gr::Texture*>{target}), s.context->renderTargets);
        EXPECT_EQ((std::vector<std::string>{"b@1", "a@0"}), s.drawn());
    }
}

// The range 0..10 is inclusive at both ends: "top" at 10 is drawn, while "low" at -1 and "high" at
// 11 are not.
TEST(HgrPipe, DefaultPipeDrawsItsPriorityRange) {
    PipeScene s;
    s.visual("low", -1, 1);
    s.visual("even far", 0, 20);
    s.visual("even near", 0, 10);
    s.visual("odd far", 3, 20);
    s.visual("odd near", 3, 10);
    s.visual("top", 10, 5);
    s.visual("high", 11, 5);
    s.setup->setup(s.camera);
    hgr::DefaultPipe pipe(s.setup, "DEFAULT", 0, 10);
    pipe.render(nullptr, s.context, s.scene, s.camera);
    // Highest first; even priorities front to back, odd ones back to front.
    EXPECT_EQ((std::vector<std::string>{"top@10", "odd far@3", "odd near@3", "even near@0", "even far@0"}), s.drawn());
    s.log.clear();
    // Moving the range to 11..20 leaves only "high" to draw on the same setup.
    pipe.setMinPriority(11);
    pipe.setMaxPriority(20);
    pipe.render(nullptr, s.context, s.scene, s.camera);
    EXPECT_EQ((std::vector<std::string>{"high@11"}), s.drawn());
}

TEST(HgrPipe, OverlayPrimitive) {
    struct Row {
        gr::Context::PlatformType platform;
        std::vector<float> uv;
    };
    // Half-texel offsets for a 256x128 target: hx = 0.5 / 256 and hy = 0.5 / 128. The DX row
    // shifts every coordinate by them; the GL2 row has no shift and flips v instead.
    const float hx = 0.5f / 256, hy = 0.5f / 128;
    const Row rows[] = {
        {gr::Context::PLATFORM_GL2, {0, 1, 1, 1, 0, 0, 1, 0}},
        {gr::Context::PLATFORM_DX, {hx, hy, 1 + hx, hy, hx, 1 + hy, 1 + hx, 1 + hy}},
    };
    for (const Row& row : rows) {
        FakeContext context;
        context.platformType = row.platform;
        // Each platform gets a four-vertex, unindexed triangle strip with 3-float positions and
        // 2-float texture coordinates.
        lang::Ptr<gr::Primitive> overlay = hgr::Pipe::createOverlayPrimitive(&context, 256, 128);
        EXPECT_EQ(gr::Primitive::PRIM_TRIANGLESTRIP, overlay->type());
        EXPECT_EQ(2, context.primitiveUsages.back());
        ASSERT_EQ(4, overlay->vertices());
        EXPECT_EQ(0, overlay->indices());
        EXPECT_EQ(gr::VertexFormat::V3_32, overlay->vertexFormat().getDataFormat(gr::VertexFormat::DT_POSITION));
        EXPECT_EQ(gr::VertexFormat::V2_32, overlay->vertexFormat().getDataFormat(gr::VertexFormat::DT_TEX0));
        math::float4 p[4], uv[4];
        overlay->getVertexPositions(0, p, 4);
        overlay->getVertexTextureCoordinates(0, 0, uv, 4);
        std::vector<float> positions, coordinates;
        for (int i = 0; i < 4; ++i) {
            positions.insert(positions.end(), {p[i].x, p[i].y, p[i].z});
            coordinates.insert(coordinates.end(), {uv[i].x, uv[i].y});
        }
        // A full-screen quad at z 0.001 in strip order: top left, top right, bottom left, bottom
        // right.
        EXPECT_EQ((std::vector<float>{-1, 1, 0.001f, 1, 1, 0.001f, -1, -1, 0.001f, 1, -1, 0.001f}), positions);
        EXPECT_EQ(row.uv, coordinates);
    }

    // BASEMAP only for a given texture; every pass draws.
    FakeContext context;
    lang::Ptr<gr::Primitive> overlay = hgr::Pipe::createOverlayPrimitive(&context, 4, 4);
    lang::Ptr<FakeShader> shader = new FakeShader;
    shader->passes = 2;
    // With a null texture and two passes, the shader runs begin, a begin/end pair per pass and
    // end; the overlay keeps the shader and renders once per pass.
    hgr::Pipe::renderOverlay(overlay, shader, nullptr);
    EXPECT_EQ((std::vector<std::string>{"begin()", "beginPass(0)", "endPass()", "beginPass(1)", "endPass()", "end()"}),
              shader->calls);
    EXPECT_EQ(shader, overlay->shader());
    EXPECT_EQ(2u, static_cast<FakePrimitive*>(overlay.ptr())->renders.size());
    lang::Ptr<FakeTexture> texture = new FakeTexture(4, 4, gr::SurfaceFormat::A8R8G8B8);
    // Only a non-null texture is bound as BASEMAP.
    hgr::Pipe::renderOverlay(overlay, shader, texture);
    EXPECT_EQ(texture.ptr(), shader->values().at("BASEMAP").texture);
}

TEST(HgrPipe, GlowPipe) {
    PipeScene s;
    s.visual("a", 0, 5);
    s.context->shaderPathValue = "/fx";
    // Building the pipe loads five effects from the context's shader path in a fixed order, and
    // they are picked out below by that index.
    hgr::GlowPipe pipe(s.setup);
    std::vector<std::string> effects;
    for (FakeShader* shader : s.context->shaders)
        effects.push_back(shader->name().c_str());
    EXPECT_EQ((std::vector<std::string>{"/fx/pp-add", "/fx/pp-trail", "/fx/pp-mula", "/fx/pp-blurh", "/fx/pp-blurv"}),
              effects);
    auto* glow = static_cast<FakeTexture*>(pipe.glowTarget());
    EXPECT_EQ(256, glow->width());
    EXPECT_EQ(8, glow->usage());
    EXPECT_EQ(gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8), glow->format());

    FakeShader* add = s.context->shaders[0];
    FakeShader* trail = s.context->shaders[1];
    FakeShader* blurH = s.context->shaders[3];
    FakeShader* blurV = s.context->shaders[4];
    lang::Ptr<FakeTexture> screen = new FakeTexture(64, 64, gr::SurfaceFormat::A8R8G8B8);
    // Two frames check the target order and that the trail and history textures swap between
    // frames.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        s.context->renderTargets.clear();
        s.context->clears.clear();
        s.log.clear();
        s.setup->setup(s.camera);
        // Both textures are read before render, because rendering swaps them.
        gr::Texture* trailTarget = pipe.trailTarget();
        gr::Texture* history = pipe.trailHistory();
        pipe.render(screen, s.context, s.scene, s.camera);
        // Expected target order: glow, horizontal blur, vertical blur, trail, then the screen. The
        // two blur targets are not exposed, so they are read from the textures the next stages
        // sample.
        std::vector<gr::Texture*> targets = {pipe.glowTarget(), nullptr, nullptr, trailTarget, screen};
        targets[1] = static_cast<gr::Texture*>(blurV->values().at("BASEMAP").texture); // the horizontal blur
        targets[2] = static_cast<gr::Texture*>(trail->values().at("BASEMAP1").texture); // the vertical blur
        // On the first frame only, the history is bound just before the trail so it can be
        // cleared, which gives two clears instead of one.
        if (frame == 0)
            targets.insert(targets.begin() + 3, history); // cleared once, before its first use
        EXPECT_EQ(targets, s.context->renderTargets);
        ASSERT_EQ(frame == 0 ? 2u : 1u, s.context->clears.size());
        // The first clear covers colour, depth and stencil, and the last clear uses colour 0.
        EXPECT_TRUE(s.context->clears[0].clearColor && s.context->clears[0].clearDepth && s.context->clears[0].clearStencil);
        EXPECT_EQ(0u, s.context->clears.back().color);
        // The horizontal blur samples the glow target, the trail blends in the history, and add
        // takes the trail.
        EXPECT_EQ(pipe.glowTarget(), blurH->values().at("BASEMAP").texture);
        EXPECT_EQ(history, trail->values().at("BASEMAP2").texture);
        EXPECT_EQ(trailTarget, add->values().at("BASEMAP").texture);
        EXPECT_EQ("GLOW", s.shader("a")->technique());
        EXPECT_EQ((std::vector<std::string>{"a@0"}), s.drawn());
        // This frame's trail is the next frame's history.
        EXPECT_EQ(trailTarget, pipe.trailHistory());
        EXPECT_EQ(history, pipe.trailTarget());
    }
}

// The GL1 back end is refused with this message, and no effect is loaded before the refusal.
TEST(HgrPipe, GlowPipeRefusedWhereTheBackEndHasNoEffects) {
    PipeScene s;
    s.context->platformType = gr::Context::PLATFORM_GL1;
    EXPECT_EQ("The glow pipe needs effect shaders, which the gl1 back end does not have",
              imgtest::thrownMessage<gr::GraphicsException>([&] { hgr::GlowPipe pipe(s.setup); }));
    EXPECT_TRUE(s.context->shaders.empty());
}
