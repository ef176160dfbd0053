// Objects in z order, trajectories, masked objects and scrolling layers.
#include "support/DrawScene.h"

#include <MaskedImage.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

/** A scene with a sprite per object name, the trajectory sprites and a tile theme. */
struct WorldScene : DrawScene {
    // The letter sheet is registered before any test adds a box, and `objects.world` is reset
    // first, so every box lands in an empty world.
    WorldScene() {
        run("objects.world = {}");
        // Each entry reads name, x, y, width, height, pivot x, pivot y. The letters are 10 x 10
        // with pivot (5, 5), which is why draws report an origin of 5. TILE is 100 wide, which
        // sets the layer's tiling step.
        sheet("world", {{"A", 0, 0, 10, 10, 5, 5}, {"B", 10, 0, 10, 10, 5, 5}, {"C", 20, 0, 10, 10, 5, 5},
                        {"D", 30, 0, 10, 10, 5, 5}, {"E", 40, 0, 10, 10, 5, 5}, {"F", 50, 0, 10, 10, 5, 5},
                        {"G", 60, 0, 10, 10, 5, 5}, {"TRAIL_WHITE_1", 0, 20, 4, 4, 2, 2},
                        {"TRAIL_WHITE_2", 10, 20, 4, 4, 2, 2}, {"TRAIL_WHITE_3", 20, 20, 4, 4, 2, 2},
                        {"BIRD_SPECIAL", 30, 20, 4, 4, 2, 2}, {"TILE", 0, 40, 100, 50, 0, 40},
                        {"MAC_BTN_RESIZER", 0, 100, 16, 16, 16, 16}});
        // Its only sprite, MASKSPRITE, is never drawn; the sheet's name 'mask' is what
        // `setTexture` refers to below.
        sheet("mask", {{"MASKSPRITE", 0, 0, 8, 8, 0, 0}});
    }

    /** A box with the sprite named as the object, upper-cased. */
    void box(const std::string& name, const std::string& sprite, float z, bool bird = false) {
        // Every box sits at (1, 2), so the drawn positions below are multiples of (1, 2). Only the
        // sprite, the bird flag and z vary; `std::to_string` writes z as, for example, 2.000000.
        run("createBox('" + name + "', '" + sprite + "', 1, 2, 1, 1, 1, 0.5, 0, false, " + (bird ? "true" : "false") +
            ", " + std::to_string(z) + ")");
    }

    // Returns the host's record itself, so a test can set fields such as `m_angle` with no Lua
    // setter.
    GameLua::RenderObjectData& record(const char* name) { return *host->objects().get(name); }
};

// Within one z bucket, objects draw in creation order (b before f). Buckets run upwards: 0, 1, 2,
// 3 (d at 40), then 19 (e at -3).
TEST(GameLua, DrawGameInTheZTablesOwnOrderWithTrajectoriesBelowTheFirstBird) {
    WorldScene s;
    s.box("a", "A", 2);
    s.box("b", "B", 0);
    s.box("c", "C", 1);
    s.box("d", "D", 40); // bucket 3 of 37
    s.box("e", "E", -3); // bucket (2^31 - 3) mod 37 = 19
    s.box("f", "F", 0);
    s.box("g", "G", 1, true);
    // The object named ground never appears in the expected names, so the draw leaves it out.
    s.box("ground", "A", 0);
    // The four points cycle through three trail sprites, giving TRAIL_WHITE_1, 2, 3, then 1 again.
    // The puff draws as BIRD_SPECIAL. All of them come just before g, the first bird, and after c
    // in the same bucket.
    s.run("for i = 1, 4 do addToTrajectory(1, i, i) end addPuffToTrajectory(1, 9, 9)");
    s.run("drawGameNative()");
    EXPECT_EQ((std::vector<std::string>{"B", "F", "C", "TRAIL_WHITE_1", "TRAIL_WHITE_2", "TRAIL_WHITE_3",
                                        "TRAIL_WHITE_1", "BIRD_SPECIAL", "G", "A", "D", "E"}),
              s.names());

    // With no bird in the world, the trajectory point is not drawn at all.
    WorldScene noBirds;
    noBirds.box("a", "A", 0);
    noBirds.run("addToTrajectory(1, 1, 1) drawGameNative()");
    EXPECT_EQ(std::vector<std::string>{"A"}, noBirds.names());
}

TEST(GameLua, DrawObjectsMirroredUprightScaledAndFromTheCamera) {
    WorldScene s;
    s.box("o", "A", 0);
    // With top left (10, 20) and world scale 2, the translation comes out as (-20, -40) and the
    // object at (1, 2) is drawn at (40, 80).
    s.run("setTopLeft(10, 20) setWorldScale(2) setObjectParameter('o', 5, 0.5)");
    s.record("o").m_angle = 0.3f;
    s.run("drawGameNative()");
    auto d = s.draws().at(0);
    EXPECT_FLOAT_EQ(0.3f, d.rotation);
    EXPECT_EQ(1, d.sx) << "S sigma";
    EXPECT_EQ(-20, d.tx) << "-Lx / sigma";
    EXPECT_EQ(-40, d.ty);
    EXPECT_EQ((std::vector<float>{40, 80}), d.numbers) << "20 x / sigma";
    EXPECT_EQ(5, d.ox);
    // Parameter 8 set to 1 mirrors the draw: rotation, x scale, x translation and x position all
    // change sign.
    s.run("setObjectParameter('o', 8, 1) drawGameNative()");
    d = s.draws().at(0);
    EXPECT_FLOAT_EQ(-0.3f, d.rotation);
    EXPECT_EQ(-1, d.sx) << "phi -1";
    EXPECT_EQ(20, d.tx);
    EXPECT_EQ((std::vector<float>{-40, 80}), d.numbers);
    // Parameter 10 set to 1 draws with no rotation, although the record's angle is still 0.3.
    s.run("setObjectParameter('o', 10, 1) drawGameNative()");
    EXPECT_EQ(0, s.draws().at(0).rotation) << "upright";
}

TEST(GameLua, DrawCompositeObjectsPartByPart) {
    WorldScene s;
    // TWO is a composite of B at offset (0, 0) and C at offset (6, -3), and the box uses it as its
    // sprite.
    s.composites("compo", {{"TWO", {{"B", 0, 0}, {"C", 6, -3}}}});
    s.box("o", "TWO", 0);
    s.run("drawGameNative()");
    const auto draws = s.draws();
    ASSERT_EQ(2u, draws.size());
    EXPECT_EQ((std::vector<float>{20, 40}), draws[0].numbers);
    EXPECT_EQ("C", draws[1].what);
    // The part's offset moves its position, (20 + 6, 40 - 3) = (26, 37), and moves its origin the
    // opposite way, (5 - 6, 5 + 3) = (-1, 8).
    EXPECT_EQ((std::vector<float>{26, 37}), draws[1].numbers);
    EXPECT_EQ(-1, draws[1].ox) << "part pivot - offset";
    EXPECT_EQ(8, draws[1].oy);
}

TEST(GameLua, DrawTexturedObjectsThroughTheMaskedBatchAfterThePlainOnes) {
    WorldScene s;
    // Marking both images as textured on the null context is what lets the textured record go
    // through the masked batch.
    s.context.setup(s.data.path("mask.png")).texture = true;
    s.context.setup(s.data.path("world.png")).texture = true;
    s.box("m", "A", 5);
    s.box("p", "B", 5);
    // Neither the unknown record nor the unloaded texture name adds a draw or a primitive.
    s.run("setTexture('m', 'mask') setTexture('nobody', 'mask') setTexture('p', 'never loaded') drawGameNative()");
    // The plain one is logged by the 2D path; the textured one went to the batch, rendered once after it.
    const auto logged = s.draws();
    ASSERT_EQ(1u, logged.size());
    EXPECT_TRUE(logged[0].what.find("world.png") != std::string::npos || logged[0].what == "B");
    ASSERT_EQ(1u, s.context.primitives.size());
    // One quad in the batch gives six vertices, two triangles.
    EXPECT_EQ(6, s.context.primitives[0]->renders.at(0).vertexRangeEnd);
    // With the textured record's sprite missing, nothing new is drawn and no second primitive
    // appears.
    s.run("setSprite('m', 'TWO_MISSING') setSprite('nobody', 'A') drawGameNative()");
    EXPECT_EQ(1u, s.draws().size()) << "a textured record without its sprite is not drawn";
    EXPECT_EQ(1u, s.context.primitives.size());
}

TEST(GameLua, DrawLayerScrollsOnlyWhilePhysicsRunsAndEditingIsOff) {
    WorldScene s;
    // The theme table is built in Lua and then installed under the block table's "themes" key, so
    // that `setTheme('t')` can find it.
    s.run("source = { t = { skyColor = {}, groundColor = {}, bgLayers = { {'a', 'TILE', 1, 1, 2} }, fgLayers = {} } }");
    lua::LuaTable blocks = s.host->blockTable();
    blocks.setTable("themes", s.host->getTable("source"));
    // The theme sprite starts at x -40; the checks below follow how far it moves.
    s.run("setTheme('t') createThemeSprite('s', 'A', -40, 0, 1, 1, 0, 0, 0, false)");
    auto firstTile = [&] {
        s.run("drawBackgroundNative()");
        return s.draws().at(0).numbers[0];
    };
    EXPECT_EQ(-100, firstTile()) << "physics off";
    s.run("setPhysicsEnabled(true)");
    // Each call while physics runs moves the tiles 2 to the left: -100, then -102, then -104.
    EXPECT_EQ(-102, firstTile()) << "2 x P x S to the left";
    EXPECT_EQ(-104, firstTile());
    s.run("setEditing(true)");
    // With editing on, the layer stays where it was.
    EXPECT_EQ(-104, firstTile());
    // The theme sprite drifted by 2 per moving call; past -w F / Q it comes back 3 w F / Q to the right.
    EXPECT_EQ(-44, s.host->backgroundLayers()[0].sprites[0].x);
    // -44 - 2 k: below -100 after 29 more calls (-102), then +300.
    s.run("setEditing(false) for i = 1, 29 do drawBackgroundNative() end");
    EXPECT_EQ(-102 + 300, s.host->backgroundLayers()[0].sprites[0].x);
}

} // namespace
