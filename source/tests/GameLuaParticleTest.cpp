// Particle bursts, their life and their drawing, through "particles.addParticles" and the host's functions.
#include "TreePath.h"
#include "support/DrawScene.h"

#include <Particles.h>
#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

/** A scene with four frame sprites and particle types for the cases below. */
struct ParticleScene : DrawScene {
    // Builds the sheet of four 8 by 8 frames pivoted at (4, 4) and the particle types: still lives
    // 10, frames spreads four sprites over a life of 1, down leaves at 90 degrees at speed 10,
    // empty has no sprites and brief has no lifeTime.
    ParticleScene() {
        sheet("fx", {{"F1", 0, 0, 8, 8, 4, 4}, {"F2", 10, 0, 8, 8, 4, 4}, {"F3", 20, 0, 8, 8, 4, 4},
                     {"F4", 30, 0, 8, 8, 4, 4}});
        run("particleTable = { particles = {"
            "  still = { sprites = {'F1'}, lifeTime = 10 },"
            "  frames = { sprites = {'F1', 'F2', 'F3', 'F4'}, animation = 'lifeTime', lifeTime = 1 },"
            "  down = { sprites = {'F1'}, lifeTime = 10, minAngleEmitter = 90, maxAngleEmitter = 90,"
            "           minVel = 10, maxVel = 10 },"
            "  empty = { sprites = {}, lifeTime = 1 },"
            "  brief = { sprites = {'F2'} } } }");
    }

    Particles& particles() { return *host->particles(); }

    /** A burst into the menu list (no layer draw) at the origin, limits not checked. */
    void burst(const std::string& type, float count, float x = 0, float y = 0) {
        // The eighth argument false sends the burst to the menu list, and the last argument true
        // skips the limit check, as ParticleLimitsSkipSpawnsUnlessTold shows.
        run("_G.particles.addParticles('" + type + "', " + std::to_string(count) + ", " + std::to_string(x) + ", " +
            std::to_string(y) + ", 0, 0, 0, false, true)");
    }
};

// Each row is a fresh scene. The before bursts fill the menu list, and spawned is how many the
// count burst then adds. The later rows show a burst cut short and then adding none as the list
// fills, and a count of 2.5 spawning 3.
TEST(GameLua, ParticleBurstsAreHalvedAndCapped) {
    struct Row {
        std::vector<float> before; // bursts that fill the list first
        float count;
        int spawned;
    } rows[] = {
        {{30}, 20, 10}, {{40, 160}, 10, 5}, {{40, 168}, 10, 1}, {{}, 2.5f, 3}, {{40, 170}, 10, 0},
    };
    for (const Row& r : rows) {
        ParticleScene s;
        for (float b : r.before)
            s.burst("still", b);
        const int c = s.particles().menuParticles().size();
        s.burst("still", r.count);
        EXPECT_EQ(r.spawned, s.particles().menuParticles().size() - c) << r.count << " after " << c;
    }
}

TEST(GameLua, ParticleLimitsSkipSpawnsUnlessTold) {
    ParticleScene s;
    // Level bursts at x 100 with the check asked for. With no limits set, nothing spawns.
    s.run("_G.particles.addParticles('still', 5, 100, -10, 0, 0, 0, true, false)");
    EXPECT_EQ(0, s.particles().levelParticles().size()) << "limits 0 and 0";
    // Limits of 50 and 150 take in the x of 100, so all five spawn.
    s.run("setParticleSystemLimits(50, 150) _G.particles.addParticles('still', 5, 100, -10, 0, 0, 0, true, false)");
    EXPECT_EQ(5, s.particles().levelParticles().size());
    // With the last argument true, the limits of 0 and 0 no longer stop the five.
    s.run("setParticleSystemLimits(0, 0) _G.particles.addParticles('still', 5, 100, -10, 0, 0, 0, true, true)");
    EXPECT_EQ(10, s.particles().levelParticles().size());
    for (const auto& p : s.particles().levelParticles())
        EXPECT_TRUE(p.layer == 1 || p.layer == 2);
}

TEST(GameLua, ParticleBelowGroundLeavesTheWorldOnly) {
    ParticleScene s;
    s.burst("still", 1, 0, 10);
    s.run("updateMenuParticlesNative(0.1)");
    EXPECT_EQ(1, s.particles().menuParticles().size()) << "menu mode keeps it";
    // The true here selects world mode, which drops the particle at y 10 while menu mode kept it.
    s.particles().update(0.1f, true, &s.context);
    EXPECT_EQ(0, s.particles().menuParticles().size()) << "world mode removes y > 0";
}

// With four sprites over a life of 1, each quarter of life shows one sprite. An age of 0.25 still
// shows F1 and 0.26 shows F2, and at an age of 1.0 the particle is still listed, showing F4.
TEST(GameLua, ParticleAnimationFramesFollowLife) {
    struct Row {
        float age;
        const char* sprite;
    } rows[] = {{0.1f, "F1"}, {0.25f, "F1"}, {0.26f, "F2"}, {0.6f, "F3"}, {0.8f, "F4"}, {1.0f, "F4"}};
    for (const Row& r : rows) {
        ParticleScene s;
        s.burst("frames", 1);
        s.run("updateMenuParticlesNative(" + std::to_string(r.age) + ")");
        ASSERT_EQ(1, s.particles().menuParticles().size());
        EXPECT_STREQ(r.sprite, s.particles().menuParticles()[0].spriteName.c_str()) << r.age;
    }
}

TEST(GameLua, ParticleEmittedAtNinetyDegreesFallsStraightDown) {
    ParticleScene s;
    s.run("setParticleSystemLimits(-1000, 1000)");
    s.burst("down", 1, 5, -100);
    // p stays a reference into the menu list, so the checks after each update read the moved
    // particle.
    const auto& p = s.particles().menuParticles()[0];
    EXPECT_NEAR(0, p.vx, 1e-5);
    EXPECT_NEAR(10, p.vy, 1e-5);
    s.particles().update(0.5f, true, &s.context);
    EXPECT_NEAR(5, p.x, 1e-5);
    EXPECT_NEAR(-95, p.y, 1e-5);
    s.run("updateMenuParticlesNative(0.5)");
    // With a height of 480, the 5 px step of vy 10 over 0.5 shrinks to 3.125, ending at -91.875.
    EXPECT_NEAR(-95 + 5 * 480.0f / 768.0f, p.y, 1e-4) << "menu mode scales steps by height / 768";
}

TEST(GameLua, ParticleTypesWithoutSpritesOrLifeShowNothing) {
    ParticleScene s;
    // Reseeding with 5 makes the next rand() repeat expected unless the burst drew a number in
    // between.
    std::srand(5);
    const int expected = std::rand();
    std::srand(5);
    s.burst("empty", 3);
    EXPECT_EQ(0, s.particles().menuParticles().size());
    EXPECT_EQ(expected, std::rand()) << "no random numbers drawn";
    // Without a lifeTime the particle has a life of 0, so even an update of 0 removes both.
    s.burst("brief", 2);
    ASSERT_EQ(2, s.particles().menuParticles().size());
    s.run("updateMenuParticlesNative(0)");
    EXPECT_EQ(0, s.particles().menuParticles().size()) << "life 0 ends at the first update";
    EXPECT_THROW(s.burst("missing", 0), lua::LuaException) << "the type is read before the count check";
}

TEST(GameLua, ParticleDrawInTheWorldAndOnTheMenu) {
    ParticleScene s;
    s.burst("still", 1, 30, -60);
    auto& p = const_cast<Particles::ParticleData&>(s.particles().menuParticles()[0]);
    p.scale = 2;
    p.angle = 0.5f;
    // The drawn sx is the particle's 2 times the menu scale of 3. The recorded numbers are the
    // place over that 6, 30/6 and -60/6, and ox is the sprite's pivot x.
    s.run("setMenuParticlesScale(3) drawMenuParticlesNative()");
    auto draws = s.draws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(6, draws[0].sx);
    EXPECT_EQ((std::vector<float>{5, -10}), draws[0].numbers);
    EXPECT_EQ(0.5f, draws[0].rotation);
    EXPECT_EQ(4, draws[0].ox);
    // The level particle sits at the origin with limits skipped. Drawing layers 1 and 2 yields one
    // draw in all, since draws() emptied the earlier record.
    s.run("_G.particles.addParticles('still', 1, 0, 0, 0, 0, 0, true, true) drawLevelParticlesNative(1)"
          "drawLevelParticlesNative(2)");
    EXPECT_EQ(1u, s.draws().size()) << "each level particle draws in its layer only";
    s.run("drawRect(0, 0, 0, 0, 0, 0, 1, 1, true)");
    EXPECT_EQ(1, s.draws().at(0).sx) << "the default state follows";
    s.run("enableInGameParticlesNative(false) drawLevelParticlesNative(1) drawLevelParticlesNative(2)");
    EXPECT_TRUE(s.draws().empty());
    // The direct draw still yields one draw, the menu particle at scale 2, with numbers 30/2 and
    // -60/2.
    s.particles().draw(&s.context, true);
    draws = s.draws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(2, draws[0].sx) << "scale x S x layer 1";
    EXPECT_EQ((std::vector<float>{15, -30}), draws[0].numbers);
    s.run("clearParticlesNative()");
    EXPECT_EQ(0, s.particles().menuParticles().size() + s.particles().levelParticles().size());
}

// Live particles keep their sheet: released by the scripts, it still draws for them.
TEST(GameLua, ParticlesOutliveTheReleaseOfTheirSheet) {
    // After the release the resources no longer find F1, yet the live particle still draws from
    // fx.png.
    ParticleScene s;
    s.burst("still", 1);
    s.resources->releaseSpriteSheet(s.data.path("fx.zo3d").c_str());
    EXPECT_EQ(nullptr, s.resources->getSprite("F1"));
    // Reading the draws empties the record, so only the next draw is counted.
    s.draws();
    s.run("drawMenuParticlesNative()");
    const auto draws = s.draws();
    ASSERT_EQ(1u, draws.size());
    EXPECT_EQ(s.data.path("fx.png"), draws[0].what);
}

TEST(GameLua, ParticleBurstMatchesTheIndependentOracle) {
    // The count, position, the next three values and the limits 0 and 150 match the call at 182,
    // and 30 150 and 20 60 match spray's angle and velocity ranges.
    const std::string args = "6 100 -50 200 20 0.3 0 150 30 150 20 60 1 2";
    FILE* pipe =
        popen(("python3 " + zotest::treePath(ZO_TEST_SOURCE_DIR) + "/particle_oracle.py " + args).c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::vector<std::array<float, 4>> expected;
    for (std::array<float, 4> row; std::fscanf(pipe, "%f %f %f %f", &row[0], &row[1], &row[2], &row[3]) == 4;)
        expected.push_back(row);
    ASSERT_EQ(0, pclose(pipe));
    // Expecting between 2 and 5 of the 6 makes sure the limits skipped some spawns and left enough
    // to compare.
    ASSERT_GE(expected.size(), 2u) << "the oracle spawned too few to compare";
    ASSERT_LT(expected.size(), 6u) << "the limits should skip some";

    ParticleScene s;
    s.run("particleTable.particles.spray = { sprites = {'F1', 'F2', 'F3'}, lifeTime = 1, minAngleEmitter = 30,"
          "  maxAngleEmitter = 150, minVel = 20, maxVel = 60, emitAreaScaleY = 2, minScaleBegin = 1, maxScaleBegin = 3 }"
          "setParticleSystemLimits(0, 150)");
    std::srand(1);
    // Goes straight to the level list with the limits checked, after seeding with 1.
    s.host->particles()->addParticles("spray", 6, 100, -50, 200, 20, 0.3f, true, false);
    const auto& spawned = s.particles().levelParticles();
    // Rows are compared in spawn order, so the oracle must emit particles in the same order the
    // list holds them.
    ASSERT_EQ(int(expected.size()), spawned.size());
    for (int i = 0; i < spawned.size(); ++i) {
        EXPECT_NEAR(expected[i][0], spawned[i].x, 1e-4) << i;
        EXPECT_NEAR(expected[i][1], spawned[i].y, 1e-4) << i;
        EXPECT_NEAR(expected[i][2], spawned[i].vx, 1e-4) << i;
        EXPECT_NEAR(expected[i][3], spawned[i].vy, 1e-4) << i;
    }
}

} // namespace
