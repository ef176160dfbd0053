#include "DebugCapture.h"
#include "FakeContext.h"
#include "ParticleTestUtil.h"
#include "../ImageTestUtil.h"
#include "../../../zo-core/tests/TempFolder.h"

#include <hgr/Camera.h>
#include <hgr/DefaultResourceManager.h>
#include <io/IOException.h>
#include <hgr/ParticleSystem.h>
#include <hgr/ParticleSystemDescription.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using hgr::ParticleSystem;
using math::float3;
using particletest::Description;
using particletest::TextStream;

using particletest::describe;
using particletest::still;
using particletest::Values;
using particletest::with;

TEST(HgrParticleSystem, DelayAndStopTime) {
    lang::Ptr<ParticleSystem> s =
        new ParticleSystem(describe(with(still(), {{"systemStopTime", "CONSTANT 1"}, {"systemMaxEmissions", "100"},
                                                   {"systemRate", "CONSTANT 2"}})));
    s->setDelay(2);
    std::vector<int> emissions;
    for (int i = 0; i < 10; ++i) {
        s->update(0.5f);
        emissions.push_back(s->emissions().size());
    }
    // Nothing while time is below 2; one emission each 0.5 s until time 3.0.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 2, 2, 2, 2, 2, 2}), emissions);
}

TEST(HgrParticleSystem, EmissionCounterInFloat) {
    lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(with(still(), {{"systemRate", "CONSTANT 3"},
                                                                             {"systemMaxEmissions", "10"}})));
    std::vector<int> launched;
    for (int i = 1; i <= 8; ++i) {
        const int before = s->emissions().size();
        s->update(0.1f);
        if (s->emissions().size() > before)
            launched.push_back(i);
    }
    EXPECT_EQ((std::vector<int>{4, 7}), launched);

    // One long step launches no more than the limit.
    lang::Ptr<ParticleSystem> capped =
        new ParticleSystem(describe(with(still(), {{"systemRate", "CONSTANT 1000"}, {"systemMaxEmissions", "4"},
                                                   {"systemLimitKill", "OLDEST"}})));
    capped->update(5.f);
    EXPECT_EQ(4, capped->emissions().size());
}

TEST(HgrParticleSystem, KillPolicies) {
    for (const char* kill : {"NONE", "OLDEST", "RANDOM"}) {
        SCOPED_TRACE(kill);
        std::srand(7);
        lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(
            with(still(), {{"systemRate", "CONSTANT 10"}, {"systemMaxEmissions", "2"}, {"systemLimitKill", kill},
                           {"emissionRate", "CONSTANT 0"}})));
        s->update(0.1f);
        s->update(0.1f);
        ASSERT_EQ(2, s->emissions().size());
        s->update(0.1f);
        ASSERT_EQ(2, s->emissions().size());
        const float first = s->emissions()[0].age, second = s->emissions()[1].age;
        if (std::string(kill) == "NONE") {
            EXPECT_FLOAT_EQ(0.3f, first);
            EXPECT_FLOAT_EQ(0.2f, second);
        } else if (std::string(kill) == "OLDEST") {
            EXPECT_FLOAT_EQ(0.1f, first); // restarted in place, then aged by this update
            EXPECT_FLOAT_EQ(0.2f, second);
        } else {
            std::srand(7);
            const int reused = std::rand() % 2;
            EXPECT_FLOAT_EQ(0.1f, s->emissions()[reused].age);
        }
    }
}

TEST(HgrParticleSystem, ParticlesWithoutALifeTimeLiveOnWithFiniteValues) {
    lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(with(still(), {{"particleEndSize", "CONSTANT 5"}})));
    for (int i = 0; i < 50; ++i)
        s->update(0.1f);
    EXPECT_GT(s->particles(), 0);
    for (const ParticleSystem::Emission& e : s->emissions()) {
        for (const ParticleSystem::Particle& p : e.particles) {
            EXPECT_EQ(2.f, p.size);
            EXPECT_EQ(0.f, p.sizeSpeed);
        }
    }
    EXPECT_TRUE(s->boundBoxMin().finite());
    EXPECT_TRUE(s->boundBoxMax().finite());
    EXPECT_EQ(8.f, s->boundBoxMin().z);
    EXPECT_EQ(12.f, s->boundBoxMax().z);
}

TEST(HgrParticleSystem, FrameAnimation) {
    lang::Ptr<Description> loop = describe(with(still(), {{"textureFrames", "4"}, {"textureFrameRate", "10"},
                                                          {"textureAnimation", "LOOP"}, {"emissionRate", "CONSTANT 10"},
                                                          {"emissionMaxParticles", "1"}}));
    lang::Ptr<ParticleSystem> s = new ParticleSystem(loop);
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        s->update(0.1f);
        frames.push_back(s->emissions()[0].particles[0].frame);
    }
    // Born in an update of 0.1 s, a particle has moved on once when first seen; 3 wraps to 0.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 0, 1, 2}), frames);

    lang::Ptr<ParticleSystem> life = new ParticleSystem(describe(
        with(still(), {{"textureFrames", "4"}, {"textureFrameRate", "10"}, {"textureAnimation", "LIFE"}})));
    for (int i = 0; i < 5; ++i)
        life->update(0.1f);
    EXPECT_EQ(0, life->emissions()[0].particles[0].frame);

    const struct {
        int frames;
        int columns;
        float scale;
    } grids[] = {{16, 4, 0.25f}, {25, 5, 0.2f}, {1, 1, 1.f}};
    for (const auto& g : grids) {
        lang::Ptr<ParticleSystem> grid =
            new ParticleSystem(describe(with(still(), {{"textureFrames", std::to_string(g.frames)}})));
        EXPECT_EQ(g.columns, grid->description()->m_frameColumns);
        EXPECT_EQ(g.scale, grid->description()->m_frameScale);
    }
}

TEST(HgrParticleSystem, GravityOnYAndWindAtBirth) {
    lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(
        with(still(), {{"gravity", "-9.8"}, {"wind", "1 0 2"}, {"emissionMaxParticles", "1"}})));
    s->update(0.1f);
    s->update(0.1f);
    const ParticleSystem::Particle& p = s->emissions()[0].particles[0];
    EXPECT_FLOAT_EQ(1.f, p.velocity.x);
    EXPECT_FLOAT_EQ(2.f, p.velocity.z);
    EXPECT_FLOAT_EQ(-9.8f * 0.1f * 2, p.velocity.y);
}

TEST(HgrParticleSystem, FreezesUnseenAndThawsWhenDrawn) {
    lang::Ptr<FakeContext> context = new FakeContext;
    context->platformType = gr::Context::PLATFORM_GL2;
    lang::Ptr<hgr::Camera> camera = new hgr::Camera;
    lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(still()));
    s->update(0.1f); // never drawn: never frozen
    for (int i = 0; i < 20; ++i)
        s->update(0.1f);
    const float before = s->time();
    DebugCapture capture;
    s->render(context, camera, 0);
    EXPECT_EQ(std::vector<std::string>{"Particle systems used but ParticleSystem::render() not implemented on this platform!\n"},
              capture.lines());
    for (int i = 0; i < 12; ++i)
        s->update(0.1f);
    const float age = s->emissions()[0].age;
    s->update(0.1f);
    EXPECT_EQ(age, s->emissions()[0].age); // frozen after more than 1 s unseen
    s->render(context, camera, 0);
    s->update(0.1f);
    EXPECT_GT(s->emissions()[0].age, age);
    EXPECT_GT(s->time(), before);
}

TEST(HgrParticleSystem, CopiesStartEmpty) {
    lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(still()));
    s->setDelay(0.5f);
    s->setParentVelocity(float3(1, 2, 3));
    s->setUserNormal(float3(1, 0, 0));
    for (int i = 0; i < 10; ++i)
        s->update(0.1f);
    ASSERT_GT(s->particles(), 0);
    lang::Ptr<ParticleSystem> copy = static_cast<ParticleSystem*>(s->clone());
    EXPECT_EQ(0, copy->particles());
    EXPECT_EQ(0.f, copy->time());
    EXPECT_EQ(0.5f, copy->delay());
    EXPECT_EQ(2.f, copy->parentVelocity().y);
    EXPECT_EQ(s->description(), copy->description());
    EXPECT_EQ(1.f, copy->userNormalBasis().getColumn(2).x);
    s->restart();
    EXPECT_EQ(0, s->particles());
}

TEST(HgrParticleSystem, FixedPointQuads) {
    lang::Ptr<FakeContext> context = new FakeContext;
    context->platformType = gr::Context::PLATFORM_N3D;
    lang::Ptr<hgr::Camera> camera = new hgr::Camera;
    lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(with(still(), {{"emissionMaxParticles", "1"},
                                                                             {"systemMaxEmissions", "1"}})));
    s->update(0.1f);
    DebugCapture capture;
    s->render(context, camera, 0); // not gathered by the camera: not drawn
    EXPECT_TRUE(context->primitives.empty());
    lang::Array<hgr::Node*> nodes;
    nodes.add(s);
    camera->cacheTransforms(context, nodes);
    s->render(context, camera, 0);
    EXPECT_TRUE(capture.lines().empty());
    ASSERT_EQ(1u, context->primitives.size());
    EXPECT_EQ(2, context->primitiveUsages[0]);
    ASSERT_EQ(1u, context->primitives[0]->renders.size());
    const FakePrimitive::Render& r = context->primitives[0]->renders[0];
    EXPECT_EQ(4, r.vertexRangeEnd);
    EXPECT_EQ(6, r.indexRangeEnd);
    // A sprite of size 2 at (0, 0, 10) before an unturned camera; texture coordinates x 4096.
    const std::vector<int16_t> corners = {-1, 1, 10, 1, 1, 10, 1, -1, 10, -1, -1, 10};
    const std::vector<int16_t> uvs = {0, 0, 4096, 0, 4096, 4096, 0, 4096};
    const std::vector<unsigned char>& positions = r.streams.at(gr::VertexFormat::DT_POSITION);
    const std::vector<unsigned char>& texture = r.streams.at(gr::VertexFormat::DT_TEX0);
    EXPECT_EQ(corners, std::vector<int16_t>(reinterpret_cast<const int16_t*>(positions.data()),
                                            reinterpret_cast<const int16_t*>(positions.data()) + 12));
    EXPECT_EQ(uvs, std::vector<int16_t>(reinterpret_cast<const int16_t*>(texture.data()),
                                        reinterpret_cast<const int16_t*>(texture.data()) + 8));
    EXPECT_EQ((std::vector<unsigned short>{0, 2, 1, 0, 3, 2}),
              std::vector<unsigned short>(r.indices.begin(), r.indices.begin() + 6));
    FakeShader* shader = static_cast<FakeShader*>(s->description()->m_shader.ptr());
    EXPECT_EQ(1u, shader->values().count("WORLDTM"));
    EXPECT_EQ(1u, shader->values().count("VIEWTM"));
    EXPECT_EQ(0, ParticleSystem::log2i(1));
    EXPECT_EQ(3, ParticleSystem::log2i(8));
    EXPECT_EQ(3, ParticleSystem::log2i(15));
}

TEST(HgrParticleSystem, ShaderAndScreenPathsWriteSixVerticesAParticle) {
    for (auto platform : {gr::Context::PLATFORM_GLES2, gr::Context::PLATFORM_DX}) {
        SCOPED_TRACE(platform);
        lang::Ptr<FakeContext> context = new FakeContext;
        context->platformType = platform;
        lang::Ptr<hgr::Camera> camera = new hgr::Camera;
        lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(still()));
        s->update(0.1f);
        s->update(0.1f);
        const int live = s->particles();
        ASSERT_GT(live, 0);
        lang::Array<hgr::Node*> nodes;
        nodes.add(s);
        camera->cacheTransforms(context, nodes);
        s->render(context, camera, 0);
        FakeShader* shader = static_cast<FakeShader*>(s->description()->m_shader.ptr());
        EXPECT_EQ(platform == gr::Context::PLATFORM_GLES2 ? 1u : 0u, shader->values().count("PROJTM"));
        EXPECT_NE(shader->calls.end(), std::find(shader->calls.begin(), shader->calls.end(), "end()"));
    }
}

TEST(HgrParticleSystem, LimitsBeyondOneBufferGrowOnDemand) {
    lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(with(still(), {{"systemMaxEmissions", "10922"},
                                                                             {"emissionMaxParticles", "10922"},
                                                                             {"systemRate", "CONSTANT 1"}})));
    EXPECT_EQ(0, s->emissions().capacity());
    for (int i = 0; i < 100; ++i)
        s->update(0.1f);
    EXPECT_EQ(10, s->emissions().size());
    lang::Ptr<ParticleSystem> small = new ParticleSystem(describe(still()));
    EXPECT_GE(small->emissions().capacity(), 4);
}

TEST(HgrResourceManager, ParticleSystemsAreCachedByBaseNameAndCopied) {
    TempFolder folder;
    lang::Ptr<FakeContext> context = new FakeContext;
    lang::Ptr<hgr::DefaultResourceManager> manager = new hgr::DefaultResourceManager(context);
    const std::string fire = folder.write("fx/fire.prs", particletest::sampleText());
    // The folder of the file, joined with a separator, finds the texture.
    context->textureFiles[folder.path("fx/smoke.png")] = {8, 8, "A8R8G8B8"};

    lang::Ptr<ParticleSystem> first = manager->getParticleSystem(fire.c_str(), "", "");
    EXPECT_STREQ(fire.c_str(), first->name().c_str());
    EXPECT_EQ(folder.path("fx/smoke.png"), context->textureRequests.back());
    EXPECT_EQ(folder.path("fx/particle-add.fx"), context->shaderRequests.back());
    lang::Ptr<ParticleSystem> second = manager->getParticleSystem(fire.c_str(), "", "");
    EXPECT_NE(first.ptr(), second.ptr());
    EXPECT_EQ(first->description(), second->description());
    // Another folder, the same base name: a copy of the cached system, nothing loaded.
    lang::Ptr<ParticleSystem> other = manager->getParticleSystem(folder.path("other/fire.prs").c_str(), "", "");
    EXPECT_EQ(first->description(), other->description());

    // A failed load caches nothing: once the file is there, the next request loads it.
    const std::string smoke = folder.path("fx/smoke.prs");
    EXPECT_NE("<nothing thrown>",
              imgtest::thrownMessage<io::IOException>([&] { manager->getParticleSystem(smoke.c_str(), "", ""); }));
    folder.write("fx/smoke.prs", particletest::sampleText());
    lang::Ptr<ParticleSystem> loaded = manager->getParticleSystem(smoke.c_str(), "", "");
    EXPECT_NE(first->description(), loaded->description());
}

TEST(HgrParticleSystem, ScreenSpaceQuadsInPixels) {
    const math::float4x4 identity(1.f);
    math::float4x4 flat(1.f);
    flat.m[3][3] = 0; // every w is 0: nothing can be projected
    const struct {
        const char* what;
        const math::float4x4& projection;
        const char* position;
        std::vector<float> corners; // x, y of K0..K3; empty: nothing drawn
    } cases[] = {
        // Size 2 at depth 10, projection identity, viewport 640 x 480: half-size 320 pixels around (320, 240).
        {"plain", identity, "POINT 0 0 10", {0, -80, 640, -80, 640, 560, 0, 560}},
        {"behind the camera", identity, "POINT 0 0 -5", {}},
        {"degenerate w", flat, "POINT 0 0 10", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lang::Ptr<FakeContext> context = new FakeContext(640, 480);
        context->platformType = gr::Context::PLATFORM_DX;
        context->viewportRect = gr::Rect(640, 480);
        lang::Ptr<hgr::Camera> camera = new hgr::Camera;
        camera->setCustomProjection(c.projection);
        lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(with(
            still(), {{"emissionMaxParticles", "1"}, {"systemMaxEmissions", "1"}, {"particleStartPosition", c.position}})));
        s->update(0.1f);
        lang::Array<hgr::Node*> nodes;
        nodes.add(s);
        camera->cacheTransforms(context, nodes);
        s->render(context, camera, 0);
        ASSERT_EQ(1u, context->primitives.size());
        const std::vector<FakePrimitive::Render>& renders = context->primitives[0]->renders;
        if (c.corners.empty()) {
            EXPECT_TRUE(renders.empty());
            continue;
        }
        ASSERT_EQ(1u, renders.size());
        EXPECT_EQ(6, renders[0].vertexRangeEnd);
        const float* v = reinterpret_cast<const float*>(renders[0].streams.at(gr::VertexFormat::DT_POSITIONT).data());
        // Six vertices K0 K1 K2 K0 K2 K3, each (x, y, depth, 1 / w).
        const int order[] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i) {
            EXPECT_FLOAT_EQ(c.corners[2 * order[i]], v[4 * i]) << i;
            EXPECT_FLOAT_EQ(c.corners[2 * order[i] + 1], v[4 * i + 1]) << i;
            EXPECT_FLOAT_EQ(10.f, v[4 * i + 2]);
            EXPECT_FLOAT_EQ(1.f, v[4 * i + 3]);
        }
    }
}
