/*
 * Tests hgr::ParticleSystem on descriptions built by particletest::describe from still() plus
 * overrides: emission timing and limits, kill policies, frame animation, forces, freezing while
 * unseen, cloning, loading through the resource manager, and the quads each render path writes
 * into a FakeContext. OneParticle sets up the usual drawing case; its render must gather the
 * system through the camera's cacheTransforms before calling render. The GLES2 shader path writes
 * projected normalised positions under an identity PROJTM, the DX path writes screen pixels, and
 * the N3D path writes truncated 16-bit camera-space corners with an index list.
 */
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
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using hgr::ParticleSystem;
using math::float3;
using particletest::Description;
using particletest::TextStream;

using particletest::describe;
using particletest::still;
using particletest::Values;
using particletest::with;

namespace {

// Degrees to radians: pi / 180 as a float.
const float DEG = 0.017453292f;

/** Doubles x and y; w is the camera-space depth (0 with wFromZ 0), depth (z - 1) / z. */
math::float4x4 projection(float wFromZ = 1) {
    math::float4x4 p(0.f);
    p.m[0][0] = 2;
    p.m[1][1] = 2;
    p.m[2][2] = 1;
    // With m indexed [row][column] and acting on column vectors, the depth row gives z - 1 and w
    // is wFromZ x z, so a point at z 10 gets depth 0.9 and 1 / w 0.1, the values the quad tests
    // expect.
    p.m[2][3] = -1;
    // wFromZ 0 makes w zero for every point, the degenerate case in which the tests expect nothing
    // drawn.
    p.m[3][2] = wFromZ;
    return p;
}

// A roll: a rotation about the z axis, the axis the camera looks along, by the given degrees.
math::float3x3 rolled(float degrees) { return math::float3x3(float3(0, 0, 1), degrees * DEG); }

/** Looking straight down (-y), its Y axis along +z. */
const math::float3x3 DOWN(1, 0, 0, 0, 0, -1, 0, 1, 0);

/**
 * One particle drawn by a camera at the origin on a fake context of 640 x 480:
 * size 2, frame 1 of a 2 x 2 grid, colour (1, 0.5, 0.25), alpha 1, still
 * unless changes say otherwise, updated `updates` times by 0.1 s.
 */
struct OneParticle {
    lang::Ptr<FakeContext> context;
    lang::Ptr<hgr::Camera> camera = new hgr::Camera;
    lang::Ptr<ParticleSystem> system;

    // changes are applied after the fixed settings, so a case can override any of them; updates
    // steps the system by 0.1 s that many times before the camera is placed.
    OneParticle(gr::Context::PlatformType platform, const Values& changes, const math::float3x3& cameraRotation,
                gr::Context::OrientationType orientation = gr::Context::ORIENTATION_0, int updates = 1)
        : context(new FakeContext(640, 480, orientation)) {
        context->platformType = platform;
        system = new ParticleSystem(describe(with(
            with(still(), {{"systemMaxEmissions", "1"}, {"systemLimitKill", "NONE"}, {"emissionMaxParticles", "1"},
                           {"textureFrames", "4"},
                           {"textureFrameRate", "10"}, {"textureAnimation", "LOOP"},
                           {"particleStartColor", "POINT 1 0.5 0.25"}, {"particleEndColor", "POINT 1 0.5 0.25"},
                           {"particleStartAlpha", "CONSTANT 1"}, {"particleEndAlpha", "CONSTANT 1"}}),
            changes)));
        for (int i = 0; i < updates; ++i)
            system->update(0.1f);
        // The camera sits at the origin, turned by the given rotation.
        camera->setTransform(math::float3x4(cameraRotation, float3(0, 0, 0)));
    }

    /** Gathers the system with the camera (its projection as given) and renders it. */
    void render(const math::float4x4* projectionTm = nullptr) {
        // A custom projection replaces the camera's own for this render and any later one.
        if (projectionTm)
            camera->setCustomProjection(*projectionTm);
        lang::Array<hgr::Node*> nodes;
        nodes.add(system);
        // Gathering must come before rendering: a system rendered without it draws nothing, as the
        // fixed-point index test shows.
        camera->cacheTransforms(context, nodes);
        system->render(context, camera, 0);
    }

    /** The primitive the path drew with: pooled on the shader path, created on the others. */
    FakePrimitive* primitive() const {
        if (context->platformType == gr::Context::PLATFORM_GLES2)
            return context->dynamicPrimitives().empty() ? nullptr : context->dynamicPrimitives()[0].ptr();
        return context->primitives.empty() ? nullptr : context->primitives[0].ptr();
    }

    /** The one draw; null when nothing was drawn. */
    const FakePrimitive::Render* drawn() const {
        FakePrimitive* p = primitive();
        // More than one render on the primitive would mean the particle was drawn twice, so at
        // most one is accepted.
        EXPECT_LE(p ? p->renders.size() : 0u, 1u);
        return p && !p->renders.empty() ? &p->renders[0] : nullptr;
    }
};

template <class T>
std::vector<T> elements(const FakePrimitive::Render& r, gr::VertexFormat::DataType type, int count) {
    // streams.at throws when the draw has no stream of that type; the size check guards the copy
    // of count values out of raw bytes.
    const T* data = reinterpret_cast<const T*>(r.streams.at(type).data());
    EXPECT_GE(r.streams.at(type).size(), count * sizeof(T));
    return std::vector<T>(data, data + count);
}

} // namespace

TEST(HgrParticleSystem, DelayAndStopTime) {
    lang::Ptr<ParticleSystem> s =
        new ParticleSystem(describe(with(still(), {{"systemStopTime", "CONSTANT 1"}, {"systemMaxEmissions", "100"},
                                                   {"systemRate", "CONSTANT 2"}})));
    s->setDelay(2);
    std::vector<int> emissions;
    // Emissions launched before the stop stay in the list, which is why the count holds at 2
    // instead of falling.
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
    // The counter gains 3 x 0.1 = 0.3 per update and launches on reaching 1: 0.3, 0.6, 0.9, then
    // 1.2 launches at update 4 leaving 0.2, and 0.5, 0.8, 1.1 launches at update 7.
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
    // One 5 s step at 1000 per second asks for 5000 launches, yet only 4 emissions exist
    // afterwards.
    capped->update(5.f);
    EXPECT_EQ(4, capped->emissions().size());

    // A negative rate leaves no debt: once the rate turns to 3 the fourth update launches.
    lang::Ptr<ParticleSystem> negative = new ParticleSystem(describe(
        with(still(), {{"systemRate", "CONSTANT -5"}, {"systemMaxEmissions", "10"}})));
    for (int i = 0; i < 5; ++i)
        negative->update(0.1f);
    EXPECT_EQ(0, negative->emissions().size());
    // The running system reads the rate from its description on each update, so this change takes
    // effect at once: 0.3 per update reaches 1 on the fourth update.
    negative->description()->systemRate.setParameter(0, 3);
    std::vector<int> counts;
    for (int i = 0; i < 4; ++i) {
        negative->update(0.1f);
        counts.push_back(negative->emissions().size());
    }
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1}), counts);
}

TEST(HgrParticleSystem, KillPolicies) {
    // Rate 10 with 0.1 s steps asks for one launch per update. With room for two, the third update
    // must skip (NONE), restart the oldest in slot 0 (OLDEST) or restart a random slot (RANDOM).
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
            // Re-seeding with 7 and drawing once gives the slot the RANDOM kill chose, because the
            // test expects that choice to be the first rand() after the seed above.
            std::srand(7);
            const int reused = std::rand() % 2;
            EXPECT_FLOAT_EQ(0.1f, s->emissions()[reused].age);
        }
    }
}

TEST(HgrParticleSystem, ParticlesWithoutALifeTimeLiveOnWithFiniteValues) {
    // Without a particle life time the size stays at its start value 2 with no size speed instead
    // of moving towards the end size 5, and the bounding box stays finite.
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
    // LIFE animation without a particle life time stays on frame 0.
    EXPECT_EQ(0, life->emissions()[0].particles[0].frame);

    // LIFE over a life of 1 s: at each tick the frame is trunc(age x 4), the age before the
    // update's step, in single precision.
    lang::Ptr<ParticleSystem> aging = new ParticleSystem(describe(
        with(still(), {{"textureFrames", "4"}, {"textureFrameRate", "10"}, {"textureAnimation", "LIFE"},
                       {"particleLifeTime", "CONSTANT 1"}, {"systemMaxEmissions", "1"}, {"systemLimitKill", "NONE"},
                       {"emissionMaxParticles", "1"}})));
    frames.clear();
    for (int i = 0; i < 10; ++i) {
        aging->update(0.1f);
        frames.push_back(aging->emissions()[0].particles[0].frame);
    }
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 1, 2, 2, 2, 3, 3}), frames);

    // The grid has the square root of the frame count in columns, and each frame spans 1 / columns
    // of the texture: 16 gives 4 and 0.25, 25 gives 5 and 0.2, 1 gives a single frame covering it
    // all.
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
    // Gravity adds -9.8 x 0.1 to the y velocity on each of the two updates, -1.96 in all, while
    // wind sets x and z once at birth and does not add up.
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
    // GL2 has no particle renderer: render logs the message and draws nothing, yet it still counts
    // as the system being seen.
    s->render(context, camera, 0);
    EXPECT_EQ(std::vector<std::string>{"Particle systems used but ParticleSystem::render() not implemented on this platform!\n"},
              capture.lines());
    EXPECT_TRUE(context->primitives.empty());
    EXPECT_TRUE(context->dynamicPrimitives().empty());
    // Twelve steps of 0.1 s after that render leave the system unseen for more than 1 s, so the
    // next update leaves the ages unchanged.
    for (int i = 0; i < 12; ++i)
        s->update(0.1f);
    const float age = s->emissions()[0].age;
    s->update(0.1f);
    EXPECT_EQ(age, s->emissions()[0].age); // frozen after more than 1 s unseen
    // Rendering again thaws it, and the next update ages the emissions once more.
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
    // clone keeps the delay, the parent velocity, the user normal and the same description, but
    // starts with no particles and time 0.
    lang::Ptr<ParticleSystem> copy = static_cast<ParticleSystem*>(s->clone());
    EXPECT_EQ(0, copy->particles());
    EXPECT_EQ(0.f, copy->time());
    EXPECT_EQ(0.5f, copy->delay());
    EXPECT_EQ(2.f, copy->parentVelocity().y);
    EXPECT_EQ(s->description(), copy->description());
    // Column 2 of the user-normal basis is the normal set above, (1, 0, 0).
    EXPECT_EQ(1.f, copy->userNormalBasis().getColumn(2).x);
    s->restart();
    EXPECT_EQ(0, s->particles());

    // restart draws the stop time before the life time.
    s->description()->systemStopTime.setRange(0, 1);
    s->description()->systemLifeTime.setRange(5, 6);
    // Seeding 3 before restart and again before drawing from the stop-time domain must give the
    // same value, so restart's first random draw is the stop time and not the life time.
    std::srand(3);
    s->restart();
    std::srand(3);
    EXPECT_EQ(s->description()->systemStopTime.getRandomFloat(), s->stopTime());
}

TEST(HgrParticleSystem, ColourAndAlphaFollowTheLife) {
    lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(with(
        still(), {{"particleLifeTime", "CONSTANT 1"}, {"particleStartColor", "POINT 1 0 0"},
                  {"particleEndColor", "POINT 0 0 1"}, {"particleStartAlpha", "CONSTANT 1"},
                  {"particleEndAlpha", "CONSTANT 0"}, {"systemMaxEmissions", "1"}, {"systemLimitKill", "NONE"},
                  {"emissionMaxParticles", "1"}})));
    for (int i = 0; i < 5; ++i)
        s->update(0.1f);
    const ParticleSystem::Particle& p = s->emissions()[0].particles[0];
    // With a life of 1 s and five updates of 0.1 s the particle is halfway: the colour is midway
    // between (1, 0, 0) and (0, 0, 1), that is (0.5, 0, 0.5), and alpha is midway between 1 and 0.
    EXPECT_NEAR(0.5f, p.age, 1e-6f);
    EXPECT_NEAR(0.5f, p.color.x, 1e-6f);
    EXPECT_EQ(0.f, p.color.y);
    EXPECT_NEAR(0.5f, p.color.z, 1e-6f);
    EXPECT_NEAR(0.5f, p.alpha, 1e-6f);
}

// Descriptions handed to the constructor unchecked run without dividing by zero or drawing.
TEST(HgrParticleSystem, UncheckedDescriptions) {
    const struct {
        const char* what;
        Values changes;
        bool shader;
        int emissions;
        int particles; // emissions launched in updates 1-4 hold 5 + 4 + 3 + 2
    } cases[] = {
        {"no frames, random animation", {{"textureFrames", "0"}, {"textureAnimation", "RANDOM"}, {"textureFrameRate", "10"}},
         true, 4, 14},
        {"no frames, looping", {{"textureFrames", "-4"}, {"textureAnimation", "LOOP"}, {"textureFrameRate", "10"}}, true, 4,
         14},
        {"no emissions, random kill", {{"systemMaxEmissions", "0"}, {"systemLimitKill", "RANDOM"}}, true, 0, 0},
        {"negative limits", {{"systemMaxEmissions", "-3"}, {"emissionMaxParticles", "-1"}, {"systemLimitKill", "OLDEST"}},
         true, 0, 0},
        {"no particles, random kill", {{"emissionMaxParticles", "0"}, {"emissionLimitKill", "RANDOM"}}, true, 4, 0},
        {"no shader", {}, false, 4, 14},
    };
    // Zero or negative frame counts leave every frame at 0. An emission limit of 0 or below
    // launches none. A particle limit of 0 leaves the 4 emissions empty. Without a shader the
    // system runs as usual but reports no shaders and draws nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lang::Ptr<Description> d = describe(with(with(still(), {{"systemLimitKill", "NONE"}}), c.changes));
        // The shader is cleared after describe has set up the description, so only drawing is
        // affected.
        if (!c.shader)
            d->m_shader = nullptr;
        // OneParticle is used here only for its context and camera; its system is replaced by one
        // built from d.
        OneParticle one(gr::Context::PLATFORM_GLES2, {}, math::float3x3(1.f));
        one.system = new ParticleSystem(d);
        for (int i = 0; i < 5; ++i)
            one.system->update(0.1f);
        EXPECT_EQ(c.emissions, one.system->emissions().size());
        EXPECT_EQ(c.particles, one.system->particles());
        for (const ParticleSystem::Emission& e : one.system->emissions()) {
            for (const ParticleSystem::Particle& p : e.particles)
                EXPECT_EQ(0, p.frame);
        }
        lang::Array<gr::Shader*> shaders;
        one.system->getShaders(shaders);
        EXPECT_EQ(c.shader ? 1 : 0, shaders.size());
        one.render();
        // Drawing needs both a shader and at least one particle.
        EXPECT_EQ(c.shader && c.particles > 0, one.drawn() != nullptr);
    }
}

TEST(HgrParticleSystem, Log2i) {
    // floor(log2 x) for positive x and 0 for 0 and below: 15 gives 3, 16 gives 4, and 0x7fffffff,
    // just under 2^31, gives 30.
    const int cases[][2] = {{-5, 0}, {0, 0}, {1, 0}, {2, 1}, {8, 3}, {15, 3}, {16, 4}, {0x7fffffff, 30}};
    for (const auto& c : cases)
        EXPECT_EQ(c[1], ParticleSystem::log2i(c[0])) << c[0];
}

TEST(HgrParticleSystem, LimitsBeyondOneBufferGrowOnDemand) {
    lang::Ptr<ParticleSystem> s = new ParticleSystem(describe(with(still(), {{"systemMaxEmissions", "10922"},
                                                                             {"emissionMaxParticles", "10922"},
                                                                             {"systemRate", "CONSTANT 1"}})));
    // Limits of 10922 reserve no storage up front, so capacity stays 0 until emissions launch;
    // rate 1 over 100 steps of 0.1 s launches 10. A small default system does reserve room for at
    // least 4.
    EXPECT_EQ(0, s->emissions().capacity());
    for (int i = 0; i < 100; ++i)
        s->update(0.1f);
    EXPECT_EQ(10, s->emissions().size());
    lang::Ptr<ParticleSystem> small = new ParticleSystem(describe(still()));
    EXPECT_GE(small->emissions().capacity(), 4);
}

TEST(HgrParticleSystem, LoadJoinsFoldersAndSetsTheBaseMap) {
    TempFolder folder;
    const std::string file = folder.write("fx/fire.prs", particletest::sampleText());
    const std::string longFolder(250, 'x');
    const struct {
        std::string texturePath;
        std::string shaderPath;
        std::string texture; // the names asked for
        std::string shader;
        std::string error;
    } cases[] = {
        {"", "", folder.path("fx/smoke.png"), folder.path("fx/particle-add.fx"), ""},
        {"tex/", "shaders", "tex/smoke.png", "shaders/particle-add.fx", ""},
        // No folder is cut short: the join refuses it whole.
        {longFolder, "", "", "", "Too long path name: \"" + longFolder + "\" and \"smoke.png\""},
    };
    // Empty folders mean the folder of the .prs file. Given folders are joined with a separator
    // added only when one is missing, so both tex/ and shaders give a single slash. A
    // 250-character folder is refused whole with its own message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.texturePath);
        lang::Ptr<FakeContext> context = new FakeContext;
        // Registers an 8 x 8 texture under the name the case expects the load to request.
        context->textureFiles[c.texture] = {8, 8, "A8R8G8B8"};
        lang::Ptr<hgr::DefaultResourceManager> manager = new hgr::DefaultResourceManager(context);
        auto load = [&] {
            return lang::Ptr<ParticleSystem>(
                new ParticleSystem(context, file.c_str(), manager, c.texturePath.c_str(), c.shaderPath.c_str()));
        };
        if (!c.error.empty()) {
            EXPECT_EQ(c.error, imgtest::thrownMessage<io::IOException>([&] { load(); }));
            continue;
        }
        lang::Ptr<ParticleSystem> s = load();
        EXPECT_EQ(c.texture, context->textureRequests.back());
        EXPECT_EQ(c.shader, context->shaderRequests.back());
        const FakeShader* shader = static_cast<FakeShader*>(s->description()->m_shader.ptr());
        // The loaded texture is bound to the shader's BASEMAP value.
        EXPECT_EQ(static_cast<gr::BaseTexture*>(s->description()->m_texture.ptr()), shader->values().at("BASEMAP").texture);
    }
}

TEST(HgrResourceManager, ParticleSystemsAreCachedByBaseNameAndCopied) {
    TempFolder folder;
    lang::Ptr<FakeContext> context = new FakeContext;
    lang::Ptr<hgr::DefaultResourceManager> manager = new hgr::DefaultResourceManager(context);
    const std::string fire = folder.write("fx/fire.prs", particletest::sampleText());
    // The folder of the file, joined with a separator, finds the texture.
    context->textureFiles[folder.path("fx/smoke.png")] = {8, 8, "A8R8G8B8"};

    // The first request loads the file, names the system after the full path and asks for the
    // texture and shader in the file's folder.
    lang::Ptr<ParticleSystem> first = manager->getParticleSystem(fire.c_str(), "", "");
    EXPECT_STREQ(fire.c_str(), first->name().c_str());
    EXPECT_EQ(folder.path("fx/smoke.png"), context->textureRequests.back());
    EXPECT_EQ(folder.path("fx/particle-add.fx"), context->shaderRequests.back());
    // A second request gives a separate system that shares the cached description.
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
    // smoke.prs has its own base name, so it gets its own entry separate from fire.prs.
    EXPECT_NE(first->description(), loaded->description());
}

// A description over 16 KiB, by blank lines after its text or grown sparse past what an int
// counts, is refused unread, naming the file and the bound; one of 16 KiB loads.
TEST(HgrParticleSystem, ADescriptionOverItsBoundIsRefusedUnread) {
    TempFolder folder;
    lang::Ptr<FakeContext> context = new FakeContext;
    context->textureFiles[folder.path("fx/smoke.png")] = {8, 8, "A8R8G8B8"};
    lang::Ptr<hgr::DefaultResourceManager> manager = new hgr::DefaultResourceManager(context);
    const std::string text = particletest::sampleText();
    const std::string file = folder.path("fx/fire.prs");
    // 16384 bytes loads, while 16385 bytes and 3 GiB are refused; 3 << 30 is past what a 32-bit
    // int counts.
    for (const long long size : {16384LL, 16385LL, 3LL << 30}) {
        // The file is written padded with newlines to at most 16385 bytes, then truncate sets the
        // size: it cuts one byte off for 16384 and extends the file sparsely to 3 GiB without
        // writing data.
        folder.write("fx/fire.prs", text + std::string(size_t(std::min(size, 16385LL)) - text.size(), '\n'));
        ASSERT_EQ(0, truncate(file.c_str(), size));
        const std::string refused = imgtest::thrownMessage<io::IOException>(
            [&] { lang::Ptr<ParticleSystem>(new ParticleSystem(context, file.c_str(), manager, "", "")); });
        const std::string expected =
            size == 16384 ? "<nothing thrown>" : "Failed to open " + file + ": too large, over 16384 bytes";
        EXPECT_EQ(expected, refused) << size;
    }
}

// The expected corners are worked in particle_quads.py beside this file.
TEST(HgrParticleSystem, ShaderAndScreenSpaceQuads) {
    using gr::Context;
    const math::float3x3 straight(1.f);
    const Values plain = {{"particleStartPosition", "POINT 2 1 10"}};
    const Values stretched = {{"particleStartPosition", "POINT 1.7 0.6 10"},
                              {"particleStartVelocity", "POINT 3 4 0"},
                              {"particleSpriteElasticity", "CONSTANT 0.2"}};
    const struct {
        const char* what;
        Context::PlatformType platform;
        Context::OrientationType orientation;
        math::float3x3 camera;
        Values changes;
        float wFromZ;
        std::vector<float> corners; // x, y of K0..K3; empty: not drawn
        uint32_t colour;
    } cases[] = {
        // Shader path, viewport 640 x 480: normalised coordinates, the sides scaled by 320 and 240.
        {"plain", Context::PLATFORM_GLES2, Context::ORIENTATION_0, straight, plain, 1,
         {0.2f, 0.466667f, 0.6f, 0.466667f, 0.6f, -0.0666667f, 0.2f, -0.0666667f}, 0xFFFF7F3F},
        {"turned 30 degrees, colour clamped", Context::PLATFORM_GLES2, Context::ORIENTATION_0, straight,
         with(plain, {{"particleSpriteRotation", "CONSTANT 30"}, {"particleStartColor", "POINT 2 -1 0.5"},
                      {"particleEndColor", "POINT 2 -1 0.5"}, {"particleStartAlpha", "CONSTANT 0.5"},
                      {"particleEndAlpha", "CONSTANT 0.5"}}),
         1, {0.126795f, 0.297607f, 0.473205f, 0.564273f, 0.673205f, 0.102393f, 0.326795f, -0.164273f}, 0x7FFF007F},
        {"WORLDUP, camera rolled 30", Context::PLATFORM_GLES2, Context::ORIENTATION_0, rolled(30),
         {{"particleStartPosition", "POINT 1.2320508 1.8660254 10"}, {"textureView", "WORLDUP"}}, 1,
         {0.326795f, 0.564273f, 0.673205f, 0.297607f, 0.473205f, -0.164273f, 0.126795f, 0.102393f}, 0xFFFF7F3F},
        {"WORLDUP, camera rolled -30", Context::PLATFORM_GLES2, Context::ORIENTATION_0, rolled(-30),
         {{"particleStartPosition", "POINT 2.2320508 -0.13397456 10"}, {"textureView", "WORLDUP"}}, 1,
         {0.126795f, 0.297607f, 0.473205f, 0.564273f, 0.673205f, 0.102393f, 0.326795f, -0.164273f}, 0xFFFF7F3F},
        // World up along the view: the camera's own up, no turn (a missing fallback turns by 90 degrees).
        {"WORLDUP, camera looking down", Context::PLATFORM_GLES2, Context::ORIENTATION_0, DOWN,
         {{"particleStartPosition", "POINT 2 -10 1"}, {"textureView", "WORLDUP"}}, 1,
         {0.2f, 0.466667f, 0.6f, 0.466667f, 0.6f, -0.0666667f, 0.2f, -0.0666667f}, 0xFFFF7F3F},
        // Turned screens: the projection turns; 1 and 3 swap the scales to 240 and 320.
        {"orientation 1", Context::PLATFORM_GLES2, Context::ORIENTATION_90, straight, plain, 1,
         {0, -0.25f, 0.4f, -0.25f, 0.4f, -0.55f, 0, -0.55f}, 0xFFFF7F3F},
        {"orientation 2", Context::PLATFORM_GLES2, Context::ORIENTATION_180, straight, plain, 1,
         {-0.2f, -0.466667f, -0.6f, -0.466667f, -0.6f, 0.0666667f, -0.2f, 0.0666667f}, 0xFFFF7F3F},
        {"orientation 3", Context::PLATFORM_GLES2, Context::ORIENTATION_270, straight, plain, 1,
         {0, 0.25f, -0.4f, 0.25f, -0.4f, 0.55f, 0, 0.55f}, 0xFFFF7F3F},
        {"stretched", Context::PLATFORM_GLES2, Context::ORIENTATION_0, straight, stretched, 1,
         {0.36f, 0.48f, 0.68f, 0.24f, 0.44f, -0.08f, 0.12f, 0.16f}, 0xFFFF7F3F},
        // Stretched towards the camera: one corner lies before the near plane.
        {"stretched past the near plane", Context::PLATFORM_GLES2, Context::ORIENTATION_0, straight,
         {{"particleStartPosition", "POINT 2 1 20"}, {"particleStartVelocity", "POINT 0 0 -100"},
          {"particleSpriteElasticity", "CONSTANT 0.095"}},
         1, {}, 0},
        {"before the near plane", Context::PLATFORM_GLES2, Context::ORIENTATION_0, straight,
         {{"particleStartPosition", "POINT 2 1 0.5"}}, 1, {}, 0},
        {"degenerate w", Context::PLATFORM_GLES2, Context::ORIENTATION_0, straight, plain, 0, {}, 0},
        // Screen-space path, viewport (10, 20)-(651, 501): pixels around (330, 260), y downwards.
        {"pixels", Context::PLATFORM_DX, Context::ORIENTATION_0, straight, plain, 1,
         {394, 148, 522, 148, 522, 276, 394, 276}, 0xFFFF7F3F},
        {"pixels, WORLDUP, camera rolled 30", Context::PLATFORM_DX, Context::ORIENTATION_0, rolled(30),
         {{"particleStartPosition", "POINT 1.2320508 1.8660254 10"}, {"textureView", "WORLDUP"}}, 1,
         {434.574f, 124.574f, 545.426f, 188.574f, 481.426f, 299.426f, 370.574f, 235.426f}, 0xFFFF7F3F},
        {"pixels, stretched", Context::PLATFORM_DX, Context::ORIENTATION_0, straight, stretched, 1,
         {368.4f, 221.6f, 470.8f, 279.2f, 547.6f, 202.4f, 445.2f, 144.8f}, 0xFFFF7F3F},
        {"pixels, before the near plane", Context::PLATFORM_DX, Context::ORIENTATION_0, straight,
         {{"particleStartPosition", "POINT 2 1 -5"}}, 1, {}, 0},
        {"pixels, degenerate w", Context::PLATFORM_DX, Context::ORIENTATION_0, straight, plain, 0, {}, 0},
    };
    // Frame 1 of a 2 x 2 grid is the quarter with u from 0.5 to 1 and v from 0 to 0.5.
    const float uv[] = {0.5f, 0, 1, 0, 1, 0.5f, 0.5f, 0.5f}; // frame 1 of 2 x 2
    // Two triangles, K0 K1 K2 and K0 K2 K3, built from the four corners.
    const int order[] = {0, 1, 2, 0, 2, 3};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OneParticle one(c.platform, c.changes, c.camera, c.orientation);
        // In this viewport the plain particle at (2, 1, 10), which projects to x 0.4 and y 0.2,
        // lands at (330 + 0.4 x 320, 260 - 0.2 x 240) = (458, 212), with its corners 64 pixels to
        // either side.
        if (c.platform == Context::PLATFORM_DX)
            one.context->viewportRect = gr::Rect(10, 20, 651, 501);
        // On the shader path the same particle has centre (0.4, 0.2) and half-sides 2 x 1 / 10 =
        // 0.2 across and 0.2 x 4 / 3 up, so it is square once scaled by 320 and 240.
        const math::float4x4 tm = projection(c.wFromZ);
        one.render(&tm);
        const FakePrimitive::Render* r = one.drawn();
        if (c.corners.empty()) {
            EXPECT_EQ(nullptr, r);
            continue;
        }
        ASSERT_NE(nullptr, r);
        EXPECT_EQ(6, r->vertexRangeEnd);
        const bool shader = c.platform == Context::PLATFORM_GLES2;
        const std::vector<float> v =
            elements<float>(*r, shader ? gr::VertexFormat::DT_POSITION : gr::VertexFormat::DT_POSITIONT, 24);
        const std::vector<float> t = elements<float>(*r, gr::VertexFormat::DT_TEX0, 12);
        const std::vector<uint32_t> colours = elements<uint32_t>(*r, gr::VertexFormat::DT_DIFFUSE, 6);
        // Six vertices K0 K1 K2 K0 K2 K3, each (x, y, depth, 1 / w): depth (10 - 1) / 10, w 10.
        for (int i = 0; i < 6; ++i) {
            const int k = order[i];
            // The tolerance grows with the size of the value, because pixel coordinates run into
            // the hundreds.
            const float tolerance = 2e-5f * std::max(1.f, std::fabs(c.corners[2 * k]));
            EXPECT_NEAR(c.corners[2 * k], v[4 * i], tolerance) << "vertex " << i;
            EXPECT_NEAR(c.corners[2 * k + 1], v[4 * i + 1], tolerance) << "vertex " << i;
            EXPECT_FLOAT_EQ(0.9f, v[4 * i + 2]);
            EXPECT_FLOAT_EQ(0.1f, v[4 * i + 3]);
            EXPECT_EQ(uv[2 * k], t[2 * i]);
            EXPECT_EQ(uv[2 * k + 1], t[2 * i + 1]);
            // Colours pack alpha, red, green and blue as bytes, each clamped to 0-1 and truncated
            // after scaling by 255: green 0.5 gives 0x7F and blue 0.25 gives 0x3F, and in the
            // clamped case red 2 gives 0xFF and green -1 gives 0.
            EXPECT_EQ(c.colour, colours[i]) << std::hex << colours[i];
        }
        // Shader-path vertices are already projected: PROJTM is the identity while drawing.
        const math::float4x4 identity(1.f);
        if (shader)
            EXPECT_EQ(std::vector<float>(&identity.m[0][0], &identity.m[0][0] + 16), r->values.at("PROJTM").floats);
        else
            EXPECT_EQ(0u, r->values.count("PROJTM"));
    }
}

// The expected corners are worked in particle_quads.py beside this file.
TEST(HgrParticleSystem, FixedPointQuads) {
    const math::float3x3 straight(1.f);
    const Values big = {{"particleStartPosition", "POINT 2.25 1.25 50.25"}, {"particleStartSize", "CONSTANT 21"},
                        {"particleEndSize", "CONSTANT 21"}};
    // Fixed-point texture coordinates are scaled by 4096, so frame 1's 0.5 and 1 become 2048 and
    // 4096.
    const std::vector<int16_t> frame1 = {2048, 0, 4096, 0, 4096, 2048, 2048, 2048};
    const struct {
        const char* what;
        math::float3x3 camera;
        Values changes;
        int updates;
        std::vector<int16_t> corners; // x, y, z of K0..K3 in camera space, truncated; empty: not drawn
        std::vector<int16_t> uvs;     // of K0..K3, x 4096
    } cases[] = {
        // Half-size 10.5 around (2.25, 1.25, 50.25); truncation goes towards zero (-8.25 gives -8).
        {"plain", straight, big, 1, {-8, 11, 50, 12, 11, 50, 12, -9, 50, -8, -9, 50}, frame1},
        {"WORLDUP, camera rolled 30", rolled(30),
         with(big, {{"particleStartPosition", "POINT 1.3235572 2.2075317 50.25"}, {"textureView", "WORLDUP"}}), 1,
         {-1, 15, 50, 16, 5, 50, 6, -13, 50, -12, -2, 50}, frame1},
        // Lying in the ground plane (basis x = +z, y = +x), turned 30 degrees about the normal, seen by a rolled camera.
        {"user normal, turned 30, camera rolled 30", rolled(30),
         with(big, {{"particleStartPosition", "POINT 1.3235572 2.2075317 50.25"},
                    {"particleAlignedToUserNormal", "true"},
                    {"particleUserNormal", "0 1 0"},
                    {"particleSpriteRotation", "CONSTANT 30"}}),
         1, {5, 0, 35, 14, -5, 54, -1, 3, 64, -10, 8, 46}, frame1},
        {"stretched", straight,
         with(big, {{"particleStartPosition", "POINT -27.75 -38.75 50.25"}, {"particleStartVelocity", "POINT 300 400 0"},
                    {"particleSpriteElasticity", "CONSTANT 0.05"}}),
         1, {-21, -12, 50, 8, 27, 50, 25, 14, 50, -4, -25, 50}, frame1},
        {"before the near plane", straight, with(big, {{"particleStartPosition", "POINT 0 0 0.5"}}), 1, {}, {}},
        // 16 frames make a 4 x 4 grid of scale 0.25; frame 5 starts at (0.25, 0.25).
        {"frame 5 of 16", straight, with(big, {{"textureFrames", "16"}}), 5,
         {-8, 11, 50, 12, 11, 50, 12, -9, 50, -8, -9, 50}, {1024, 1024, 2048, 1024, 2048, 2048, 1024, 2048}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The N3D path. The frame-5 case gets five updates, so LOOP at 10 frames per second has
        // moved five frames.
        OneParticle one(gr::Context::PLATFORM_N3D, c.changes, c.camera, gr::Context::ORIENTATION_0, c.updates);
        one.render();
        const FakePrimitive::Render* r = one.drawn();
        if (c.corners.empty()) {
            EXPECT_EQ(nullptr, r);
            continue;
        }
        ASSERT_NE(nullptr, r);
        // One particle uses 4 vertices shared through 6 indices, where the float paths write six
        // separate vertices.
        EXPECT_EQ(4, r->vertexRangeEnd);
        EXPECT_EQ(6, r->indexRangeEnd);
        EXPECT_EQ(c.corners, elements<int16_t>(*r, gr::VertexFormat::DT_POSITION, 12));
        EXPECT_EQ(c.uvs, elements<int16_t>(*r, gr::VertexFormat::DT_TEX0, 8));
    }
}

TEST(HgrParticleSystem, FixedPointPrimitiveAndIndices) {
    OneParticle two(gr::Context::PLATFORM_N3D, {{"emissionMaxParticles", "2"}}, math::float3x3(1.f),
                    gr::Context::ORIENTATION_0, 2);
    ASSERT_EQ(2, two.system->particles());
    DebugCapture capture;
    two.system->render(two.context, two.camera, 0); // not gathered by the camera: not drawn
    EXPECT_EQ(nullptr, two.drawn());
    two.render();
    // Neither render logged anything, unlike the GL2 path that has no renderer.
    EXPECT_TRUE(capture.lines().empty());
    ASSERT_EQ(1u, two.context->primitives.size());
    EXPECT_EQ(2, two.context->primitiveUsages[0]);
    // Texture coordinates are stored multiplied by 4096, so the primitive scales them back by 1 /
    // 4096 with no bias.
    const math::float4& scaleBias = two.primitive()->vertexTextureCoordinateScaleBias();
    EXPECT_EQ((std::vector<float>{1.f / 4096, 0, 0, 0}),
              (std::vector<float>{scaleBias.x, scaleBias.y, scaleBias.z, scaleBias.w}));
    const FakePrimitive::Render* r = two.drawn();
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(8, r->vertexRangeEnd);
    EXPECT_EQ(12, r->indexRangeEnd);
    // Each quad uses its four vertices as 0 2 1 and 0 3 2, and the second particle's indices are
    // offset by 4.
    EXPECT_EQ((std::vector<unsigned short>{0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6}),
              std::vector<unsigned short>(r->indices.begin(), r->indices.begin() + 12));
    // Corners are in camera space: the world and view matrices are the identity while drawing.
    const math::float4x4 identity(1.f);
    const std::vector<float> floats(&identity.m[0][0], &identity.m[0][0] + 16);
    EXPECT_EQ(floats, r->values.at("WORLDTM").floats);
    EXPECT_EQ(floats, r->values.at("VIEWTM").floats);
}

// Under a rolled camera a WORLDUP sprite's left edge (K3 to K0) points along the world's up on the screen.
TEST(HgrParticleSystem, WorldUpSpritesStayUpright) {
    for (auto platform : {gr::Context::PLATFORM_GLES2, gr::Context::PLATFORM_DX, gr::Context::PLATFORM_N3D}) {
        for (float roll : {30.f, -50.f, 170.f}) {
            SCOPED_TRACE(testing::Message() << "platform " << platform << ", roll " << roll);
            const math::float3x3 camera = rolled(roll);
            // Placed 100 units straight ahead along the rolled camera's view axis, so the sprite
            // sits at the centre of the screen.
            const float3 at = camera.rotate(float3(0, 0, 100));
            char position[64];
            std::snprintf(position, sizeof position, "POINT %.9g %.9g %.9g", at.x, at.y, at.z);
            OneParticle one(platform,
                            {{"particleStartPosition", position}, {"textureView", "WORLDUP"},
                             {"particleStartSize", "CONSTANT 200"}, {"particleEndSize", "CONSTANT 200"}},
                            camera);
            one.render(); // the camera's own perspective, aspect 640 / 480
            const FakePrimitive::Render* r = one.drawn();
            ASSERT_NE(nullptr, r);
            float dx, dy; // K0 - K3 with y upwards, in pixels or camera units
            if (platform == gr::Context::PLATFORM_N3D) {
                const std::vector<int16_t> k = elements<int16_t>(*r, gr::VertexFormat::DT_POSITION, 12);
                // N3D corners are x, y, z triples, so k[9] and k[10] are K3's x and y.
                dx = k[0] - k[9];
                dy = k[1] - k[10];
            } else {
                const bool shader = platform == gr::Context::PLATFORM_GLES2;
                const std::vector<float> k =
                    elements<float>(*r, shader ? gr::VertexFormat::DT_POSITION : gr::VertexFormat::DT_POSITIONT, 24);
                // K0 is vertex 0, K3 vertex 5; the shader path is in normalised coordinates.
                dx = (k[0] - k[20]) * (shader ? 320 : 1);
                dy = (k[1] - k[21]) * (shader ? 240 : -1);
            }
            // The world's up in camera space.
            const float3 up = camera.transpose().rotate(float3(0, 1, 0));
            // Angles measured from up with atan2(x, y) must agree within 0.02 radians.
            EXPECT_NEAR(std::atan2(up.x, up.y), std::atan2(dx, dy), 0.02f);
        }
    }
}
