// Level loads: the data files in their order, the world cleared or made anew,
// the level file's check, and the editor's save.
#include "support/PhysicsFixture.h"

#include <Particles.h>
#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

/** Every data file of a level load, with the line written before it. */
const struct {
    // Progress line the load is expected to write just before reading this file; the tests compare
    // it exactly, trailing newline included.
    const char* line;
    // File name under scripts/; the fixture drops its last four characters, ".lua", to get the
    // base name its contents are built from.
    const char* file;
    // True for a block file: its contents become a list of block definitions named after the file
    // rather than a single "from" assignment.
    bool blocks;
} DATA_FILES[] = {
    {"Loading materials...\n", "materials.lua", false},
    {"Loading damageFactors...\n", "damagefactors.lua", false},
    {"Loading pigs...\n", "pigs.lua", true},
    {"Loading levelgoals...\n", "levelgoals.lua", true},
    {"Loading scoreobjects...\n", "scoreobjects.lua", true},
    {"Loading birds...\n", "vozuv.lua", true},
    {"Loading hazard blocks...\n", "blocks_hazard.lua", true},
    {"Loading wood blocks...\n", "blocks_wood.lua", true},
    {"Loading steel blocks...\n", "blocks_stone.lua", true},
    {"Loading glass blocks...\n", "blocks_glass.lua", true},
    {"Loading misc blocks...\n", "blocks_misc.lua", true},
    {"Loading static blocks...\n", "blocks_static.lua", true},
    {"Loading static fragile blocks...\n", "blocks_staticfragile.lua", true},
    {"Loading decoration blocks...\n", "blocks_decorations.lua", true},
    {"Loading themes...\n", "themes.lua", false},
    {"Loading groups...\n", "groups.lua", false},
    {"Loading particles...\n", "particles.lua", false},
};

/**
 * A host ready for frames, with "scriptPath" and "deadBlocks" set and every data file in place:
 * each table file names itself in "from", each block file defines one block
 * named after it, and "same", which every block file redefines.
 */
struct LevelFixture : PhysicsFixture {
    LevelFixture() {
        // Globals the load reads besides the data files: scriptPath gives the folder the files are
        // looked up in, and deadBlocks must be a table, since DeadBlocksMustBeATable shows a
        // number makes the load throw.
        run("scriptPath = 'scripts' deadBlocks = {} scoreTable = { blocks = { score = 0 } } "
            "function birdCollision() end function blockCollision() end");
        for (const auto& file : DATA_FILES) {
            const std::string name = file.file;
            // E.g. "blocks_wood.lua" gives "blocks_wood" and "damagefactors.lua" gives
            // "damagefactors"; this relies on every entry ending in the four characters ".lua".
            const std::string base = name.substr(0, name.size() - 4);
            // For pigs.lua this writes "pigs = { { definition = 'pigs' }, { definition = 'same',
            // from = 'pigs' } }", for themes.lua "from = 'themes'". Since each block file
            // redefines "same", the file read last decides its "from" field.
            writeData("scripts/" + name, file.blocks ? base + " = { { definition = '" + base + "' }, { definition = 'same', from = '" +
                                                      base + "' } }"
                                                : "from = '" + base + "'");
        }
        // The level names itself exactly as "Level1.lua", and count = 3 lets the first test see
        // its globals arrive in loadedObjects.
        writeData("levels/Level1.lua", "filename = 'Level1.lua' count = 3");
    }
};

TEST(GameLuaLevels, LoadLevelReadsTheDataFilesInOrder) {
    LevelFixture f;
    // report gathers the lines the load writes, r.lines, and its other output, r.out, while the
    // script runs.
    const GameLuaFixture::Reported r = f.report([&] { f.run("loadLevel('levels/Level1')"); });
    std::vector<std::string> expected;
    // One line per data file in table order, then the world is cleared, and only then is the level
    // file itself read.
    for (const auto& file : DATA_FILES)
        expected.push_back(file.line);
    expected.push_back("Removing physics objects...\n");
    expected.push_back("Loading level from file...\n");
    EXPECT_EQ(expected, r.lines);
    // A load where every file is present writes nothing beyond the progress lines.
    EXPECT_EQ("", r.out);
    // Table files land under blockTable with their own casing (damagefactors.lua becomes
    // damageFactors), particles go to particleTable and the level to loadedObjects. A Ground box
    // of material immovable is there besides the file blocks; each block's group is its file's
    // base name, and the first entry of blocks_wood.lua has index 1. "same" comes from
    // blocks_decorations, the last block file in DATA_FILES.
    EXPECT_EQ("true", f.eval("blockTable.materials.from == 'materials' and blockTable.damageFactors.from == 'damagefactors' "
                             "and blockTable.themes.from == 'themes' and blockTable.groups.from == 'groups' "
                             "and particleTable.from == 'particles' and loadedObjects.count == 3 "
                             "and blockTable.blocks.Ground.type == 'box' and blockTable.blocks.Ground.material == 'immovable' "
                             "and blockTable.blocks.pigs.group == 'pigs' and blockTable.blocks.blocks_wood.index == 1 "
                             "and blockTable.blocks.blocks_decorations.group == 'blocks_decorations' "
                             "and blockTable.blocks.same.from == 'blocks_decorations'"));
}

TEST(GameLuaLevels, AMissingDataFileKeepsItsEarlierTable) {
    LevelFixture f;
    // A first, full load fills every table, so the second load has earlier tables it could keep.
    f.run("loadLevel('levels/Level1')");
    std::filesystem::remove(f.data.path("scripts/themes.lua"));
    std::filesystem::remove(f.data.path("scripts/pigs.lua"));
    // The stale entry shows whether the block table is rebuilt or merged into on the next load.
    const GameLuaFixture::Reported r = f.report([&] { f.run("blockTable.blocks.stale = {} loadLevel('levels/Level1')"); });
    // The missing themes file leaves its earlier table in place, but blocks are rebuilt from
    // scratch: stale is gone, pigs is gone with its file, and blocks_wood, whose file is still
    // there, comes back.
    EXPECT_EQ("true", f.eval("blockTable.themes.from == 'themes' and blockTable.blocks.stale == nil "
                             "and blockTable.blocks.pigs == nil and blockTable.blocks.blocks_wood ~= nil"));
    // A missing file costs only its own reporting line; the load goes on to the later files and
    // the level.
    EXPECT_NE(r.lines.end(), std::find(r.lines.begin(), r.lines.end(), "Unable to load lua file scripts/themes.lua\n"));
}

TEST(GameLuaLevels, OnlyAFileThatNamesItselfIsALevel) {
    // The one good level of this test: it names itself Level2.lua, the name the load asks for.
    const std::string level = GameLuaFixture::encrypted("filename = 'Level2.lua' count = 1", GameLuaFixture::SCRIPT_KEY);
    std::string flipped = level;
    // Toggles the lowest bit of the final byte, so even a one-bit change to otherwise good bytes
    // must be refused.
    flipped.back() ^= 1;
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no filename", GameLuaFixture::encrypted("count = 1", GameLuaFixture::SCRIPT_KEY)},
        {"other filename", GameLuaFixture::encrypted("filename = 'Level1.lua'", GameLuaFixture::SCRIPT_KEY)},
        {"folder in filename", GameLuaFixture::encrypted("filename = 'levels/Level2.lua'", GameLuaFixture::SCRIPT_KEY)},
        {"number", GameLuaFixture::encrypted("filename = 2", GameLuaFixture::SCRIPT_KEY)},
        {"table", GameLuaFixture::encrypted("filename = {}", GameLuaFixture::SCRIPT_KEY)},
        // A level runs with its own table only: there is no _G to reach.
        {"indexes nil", GameLuaFixture::encrypted("filename = 'Level2.lua' _G.print('x')", GameLuaFixture::SCRIPT_KEY)},
        {"plain text", "filename = 'Level2.lua'"},
        {"loops for ever", GameLuaFixture::encrypted("filename = 'Level2.lua' while true do end", GameLuaFixture::SCRIPT_KEY)},
        // Strings have no methods there: a pattern would stall in a single call, beyond any count.
        {"calls a string method", GameLuaFixture::encrypted("filename = ('Level2.lua'):lower()", GameLuaFixture::SCRIPT_KEY)},
        {"stalls in a pattern", GameLuaFixture::encrypted("filename = 'Level2.lua' x = ('a'):rep(28):find(('a*'):rep(28) .. 'b')",
                                                          GameLuaFixture::SCRIPT_KEY)},
        {"holds 64 MB", GameLuaFixture::encrypted("filename = 'Level2.lua' s = '0123456789abcdef' for i = 1, 22 do s = s .. s end",
                                                  GameLuaFixture::SCRIPT_KEY)},
        {"cut to 17 bytes", level.substr(0, 17)},
        {"last byte flipped", flipped},
        {"missing", ""},
    };
    for (const Case& c : cases) {
        LevelFixture f;
        // The "missing" case writes no file at all rather than an empty one.
        if (!c.bytes.empty())
            f.data.write("levels/Level2.lua", c.bytes);
        // Marked so each case can show that a refused level leaves loadedObjects as it was.
        f.run("loadedObjects = { old = true }");
        // Setting after once loadLevel returns shows a refused level does not stop the calling
        // script.
        const GameLuaFixture::Reported r = f.report([&] { f.run("loadLevel('levels/Level2') after = true"); });
        // The refusal is the last line and follows "Loading level from file..." directly, so the
        // data files were read and the world cleared before the level was judged.
        EXPECT_EQ("Unable to load level levels/Level2.lua\n", r.lines.back()) << c.name;
        EXPECT_EQ("Loading level from file...\n", r.lines[r.lines.size() - 2]) << c.name;
        EXPECT_EQ("true", f.eval("loadedObjects.old == true and after == true")) << c.name;
        // After every refusal the Lua stack is back to empty, whichever way the level failed.
        EXPECT_EQ(0, f.lua->top()) << c.name;
    }
    LevelFixture f;
    f.data.write("levels/Level2.lua", level);
    f.run("loadLevel('levels/Level2')");
    // A level that passes has its own globals, filename included, become loadedObjects.
    EXPECT_EQ("true", f.eval("loadedObjects.filename == 'Level2.lua'"));
}

TEST(GameLuaLevels, ALevelWhoseTextFailsLeavesTheScriptRunning) {
    LevelFixture f;
    // The level names itself correctly but raises an error while it runs, by indexing a nil local.
    f.writeData("levels/Bad.lua", "filename = 'Bad.lua' local t = nil t.x = 1");
    // A data file that fails when run; it is reported as unable to load, like a missing one.
    f.writeData("scripts/materials.lua", "from = nil _G.x = 1");
    const GameLuaFixture::Reported r =
        f.report([&] { f.run("loadedObjects = 7 after = 0 for i = 1, 100 do loadLevel('levels/Bad') after = i end"); });
    // The loop got through all 100 loads and loadedObjects never became the failed level.
    EXPECT_EQ("100 7", f.eval("after .. ' ' .. loadedObjects"));
    // Each load reports both failures exactly once, so errors neither pile up nor stop the later
    // loads.
    EXPECT_EQ(100, std::count(r.lines.begin(), r.lines.end(), std::string("Unable to load level levels/Bad.lua\n")));
    EXPECT_EQ(100, std::count(r.lines.begin(), r.lines.end(), std::string("Unable to load lua file scripts/materials.lua\n")));
}

TEST(GameLuaLevels, DeadBlocksMustBeATable) {
    LevelFixture f;
    // blockTable is cleared so that whatever the failed load publishes is all that can be found
    // there.
    f.run("blockTable = nil deadBlocks = 5");
    try {
        f.report([&] { f.run("loadLevel('levels/Level1')"); });
        FAIL() << "nothing thrown";
    } catch (const lua::LuaException& e) {
        // indexOf of 0 means the formatted message starts with the type complaint; on a mismatch
        // the whole message is printed.
        EXPECT_EQ(0, e.getMessage().format().indexOf("Tried to get value deadBlocks from table, but type was NUMBER instead of TABLE"))
            << e.getMessage().format().c_str();
    }
    // Published, with nothing but the ground and no file read.
    lua::LuaTable blocks = f.host->getTable("blockTable").getTable("blocks");
    // Only the built-in Ground entry, showing the failure came before any block file was read.
    EXPECT_EQ(1, blocks.size());
    EXPECT_TRUE(blocks.isTable("Ground"));
    EXPECT_FALSE(f.host->getTable("blockTable").isTable("materials"));
}

TEST(GameLuaLevels, ObjectsAndJointsGoButTheScriptsObjectsTableStays) {
    LevelFixture f;
    // Two bodies and two joint calls; the asserts below show the world ends up with one joint and
    // the host with one joint record.
    ASSERT_EQ("", f.error("objects.world = {} createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 2) "
                          "createCircle('b', '', 3, 0, 1, 1, 0.5, 0, true, true, 1) objects.kept = 'yes' "
                          "createJoint({ name = 'j', end1 = 'a', end2 = 'b', type = 1 }) "
                          "createJoint({ name = 'r', end1 = 'a', end2 = 'b', type = 5 })"));
    // Kept so the load can be shown to empty this same world rather than replace it.
    b2World* world = f.host->world();
    ASSERT_EQ(2, world->GetBodyCount());
    ASSERT_EQ(1, world->GetJointCount());
    ASSERT_EQ(1, f.host->jointRecords().size());
    f.run("loadLevel('levels/Level1')");
    EXPECT_EQ(world, f.host->world());
    // Every host-side map of bodies, birds, drawing order and joints is emptied along with the
    // bodies.
    EXPECT_EQ(0, world->GetBodyCount());
    EXPECT_EQ(0, f.host->objects().size());
    EXPECT_EQ(0, f.host->vozuv().size());
    EXPECT_EQ(0, f.host->zOrder().size());
    EXPECT_EQ(0, f.host->joints().size());
    EXPECT_EQ(0, f.host->jointRecords().size());
    // The script's own objects.world table and its other keys survive the load untouched.
    EXPECT_EQ("true", f.eval("objects.world.a ~= nil and objects.world.b ~= nil and objects.kept == 'yes'"));
    // The names are free again.
    f.run("createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 2)");
    EXPECT_EQ(1, world->GetBodyCount());
}

TEST(GameLuaLevels, ParticlesGoButTrajectoriesStay) {
    LevelFixture f;
    // The three particles added with true end up as level particles and the two with false as menu
    // particles, per the asserts below; then one trajectory gets a point and a puff, and a second
    // one gets a point.
    ASSERT_EQ("", f.error("particleTable = { particles = { p = { sprites = {'P'}, lifeTime = 5 } } }"
                          "setParticleSystemLimits(-1000, 1000)"
                          "_G.particles.addParticles('p', 3, 0, -10, 0, 0, 0, true, false)"
                          "_G.particles.addParticles('p', 2, 0, 0, 0, 0, 0, false, false)"
                          "addToTrajectory(1, 1, 2) addPuffToTrajectory(2, 3, 4)"
                          "startNewTrajectory() addToTrajectory(3, 5, 6)"));
    ASSERT_EQ(3, f.host->particles()->levelParticles().size());
    ASSERT_EQ(2, f.host->particles()->menuParticles().size());
    f.run("loadLevel('levels/Level1')");
    EXPECT_EQ(0, f.host->particles()->levelParticles().size());
    EXPECT_EQ(0, f.host->particles()->menuParticles().size());
    // The trajectory points and the puff are still there after the load has removed every
    // particle.
    EXPECT_EQ(1, f.host->trajectory(0, false).size());
    EXPECT_EQ(1, f.host->trajectory(1, true).size());
    EXPECT_EQ(1, f.host->trajectory(5, false).size());
}

/** The poses of a pyramid built on a fresh level after 60 frames. */
std::vector<float> pyramidPoses(LevelFixture& f) {
    // Ground is static (density 0); the pyramid has rows of 7 down to 1 boxes, 28 in all, so with
    // the ground and the ball there are 30 objects. The impulse sends the ball into the pyramid.
    EXPECT_EQ("", f.error("loadLevel('levels/Level1') objects.world = {} "
          "createBox('ground', '', 0, 10, 40, 1, 0, 0.5, 0, true, false, 0) "
          "for row = 0, 6 do for i = 0, 6 - row do "
          "  createBox('b' .. row .. '_' .. i, '', i * 1.05 + row * 0.525 - 3, 9 - row * 1.0, 1, 1, 2, 0.6, 0.1, true, false, 1) "
          "end end createCircle('ball', '', -12, 2, 0.5, 4, 0.5, 0.2, true, false, 1) "
          "applyImpulse('ball', 60, -5, -12, 2)"));
    f.frames(60);
    std::vector<float> poses;
    // The comparison relies on the object table yielding the same order on both builds.
    for (GameLua::ObjectTable::Iterator it = f.host->objects().begin(); it != f.host->objects().end(); ++it) {
        const b2Body* body = it.value()->m_body;
        poses.push_back(body->GetPosition().x);
        poses.push_back(body->GetPosition().y);
        poses.push_back(body->GetAngle());
    }
    return poses;
}

TEST(GameLuaLevels, DeterministicLoadsGiveTheSameFramesEveryTime) {
    LevelFixture f;
    // An earlier level leaves freed proxies behind in an old world.
    ASSERT_EQ("", f.error("setGameParameters({ deterministicPhysics = true }) objects.world = {} "
                          "for i = 1, 40 do createBox('old' .. i, '', i, 0, 1, 1, 1, 0.5, 0, true, false, 0) end"));
    // The ten frames give the 40 old bodies time in the world before the first pyramid load
    // removes them.
    f.frames(10);
    const std::vector<float> first = pyramidPoses(f);
    // 30 objects times x, y and angle.
    ASSERT_EQ(30u * 3, first.size());
    // The second build loads over a world that has just held the first pyramid instead of the 40
    // old boxes.
    const std::vector<float> second = pyramidPoses(f);
    ASSERT_EQ(first.size(), second.size());
    // memcmp compares the floats bit for bit, stricter than ==, which would, for example, treat -0
    // and 0 as equal.
    EXPECT_EQ(0, std::memcmp(first.data(), second.data(), first.size() * sizeof(float)));
}

TEST(GameLuaLevels, SaveLevelKeepsTheTypedKeysAndTheWorldRecords) {
    LevelFixture f;
    // A mix of keys, some of them typed wrong, and world entries with a string y, an extra field,
    // a numeric key and a non-table value.
    f.run("objects.trainCarts = {} objects.theme = 'forest' objects.birdCameraData = 1 objects.physicsToWorld = 0.5 "
          "objects.joints = { { a = 1 } } objects.counts = 'many' objects.doNotWaitForMovingObjects = false "
          "objects.particlesBG = { 'x' } objects.other = 1 "
          "objects.world = { a = { angle = 0.5, x = 1, y = '2', name = 'a', definition = 'wood', startNumber = 3, "
          "respawn = true, extra = 1 }, [7] = { x = 4, startNumber = 'no', respawn = 1 }, skipped = 5 } "
          "saveLevel('levels/Saved')");
    const std::string text = GameLuaFixture::fileBytes(f.data.path("levels/Saved.lua"));
    f.host->setString("text", text.c_str());
    // The saved text runs with saved as its globals, so every top-level assignment it makes lands
    // in saved.
    f.run("saved = {} local chunk = _G.loadstring(text) _G.setfenv(chunk, saved) chunk(saved)");
    // theme, physicsToWorld, joints, doNotWaitForMovingObjects, particlesBG and trainCarts are
    // written. birdCameraData (set to a number), counts and other are not, and neither
    // castleCameraData nor filename is written.
    EXPECT_EQ("true", f.eval("saved.theme == 'forest' and saved.physicsToWorld == 0.5 and saved.joints[1].a == 1 "
                             "and saved.doNotWaitForMovingObjects == false and saved.particlesBG[1] == 'x' "
                             "and _G.type(saved.trainCarts) == 'table' and saved.birdCameraData == nil "
                             "and saved.counts == nil and saved.other == nil and saved.castleCameraData == nil "
                             "and saved.filename == nil"));
    // In a, the string y '2' comes back as the number 2 and extra is dropped; skipped, not a
    // table, is dropped. Entry [7] gets y 0 and name '' filled in, while its startNumber 'no' and
    // respawn 1, both of the wrong type, are left out.
    EXPECT_EQ("true", f.eval("saved.world.a.angle == 0.5 and saved.world.a.x == 1 and saved.world.a.y == 2 "
                             "and saved.world.a.name == 'a' and saved.world.a.definition == 'wood' "
                             "and saved.world.a.startNumber == 3 and saved.world.a.respawn == true "
                             "and saved.world.a.extra == nil and saved.world.skipped == nil "
                             "and saved.world[7].x == 4 and saved.world[7].y == 0 and saved.world[7].name == '' "
                             "and saved.world[7].startNumber == nil and saved.world[7].respawn == nil"));
    // Neither encrypted nor naming itself: a level load refuses it.
    const GameLuaFixture::Reported r = f.report([&] { f.run("loadedObjects = 1 loadLevel('levels/Saved')"); });
    // The editor's own save cannot be loaded as a level.
    EXPECT_EQ("Unable to load level levels/Saved.lua\n", r.lines.back());
}

} // namespace
