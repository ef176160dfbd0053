// The frame's steps for drawing: particles advance while physics runs, the resize handle follows the scripts' draw.
#include "support/DrawScene.h"

#include <Particles.h>

#include <gtest/gtest.h>

namespace {

TEST(GameLua, FrameStepsParticlesLimitsCacheAndResizeHandle) {
    DrawScene s(true);
    // Two sprites: A for the particles and MAC_BTN_RESIZER for the resize handle.
    s.sheet("world", {{"A", 0, 0, 10, 10, 5, 5}, {"MAC_BTN_RESIZER", 0, 100, 16, 16, 16, 16}});
    s.run("particleTable = { particles = { p = { sprites = {'A'}, lifeTime = 5 } } }"
          "objects.world = {} function update() end function draw() end function removeBlocks() end "
          "setLevelLimits(-100, 0, 500, 0)"
          "_G.particles.addParticles('p', 1, 600, -10, 0, 0, 0, true, false)"
          "_G.particles.addParticles('p', 1, 400, -10, 0, 0, 0, true, false)");
    ASSERT_EQ(1, s.host->particles()->levelParticles().size()) << "x 600 lies beyond the level";
    // With physics off, the particle's age does not advance.
    s.host->update(0.5f);
    EXPECT_EQ(0, s.host->particles()->levelParticles()[0].age) << "physics off";
    s.run("setPhysicsEnabled(true)");
    s.host->update(0.5f);
    EXPECT_EQ(0.5f, s.host->particles()->levelParticles()[0].age);
    // lifeTime changes after the first particle was made. setEditing(false) must drop the cached
    // type, so the new particle gets life 7.
    s.run("particleTable.particles.p.lifeTime = 7 setEditing(false)"
          "_G.particles.addParticles('p', 1, 0, -10, 0, 0, 0, true, true)");
    EXPECT_EQ(7, s.host->particles()->levelParticles()[1].life) << "setEditing forgets the cached types";
    s.host->draw();
    // The scripts' draw is empty; after it, the frame draws just the resize handle's sprite.
    EXPECT_EQ(std::vector<std::string>{"MAC_BTN_RESIZER"}, s.names());
}

} // namespace
