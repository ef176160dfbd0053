// Script functions around the game's data files.
#include "support/GameLuaFixture.h"

#include <io/FileBundle.h>
#include <io/FileInputStream.h>
#include <lang/Exception.h>
#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

/** A host with "blockTable" published and its blocks holding only "Ground". */
void startLevel(GameLuaFixture& f) {
    f.run("deadBlocks = {} scriptPath = 'none' loadLevel('none')");
}

// The same file is loaded four ways. An empty table name puts its globals into the host, and '...'
// is the host table, so t[5] lands there. A named table receives the globals instead. The third
// flag puts the named table under blockTable. The fourth flag ignores the name and adds each
// numbered definition of each group to blockTable.blocks, with its index and group.
TEST(GameLuaFiles, LoadLuaFileReadsIntoEachDestination) {
    struct Case {
        const char* tableName;
        bool intoBlockTable;
        bool asBlocks;
        const char* check;
    } cases[] = {
        {"", false, false, "a == 1 and wood[1].definition == 'w1' and this[5] ~= nil"},
        {"starTable", false, false, "starTable.a == 1 and a == nil"},
        {"materials", true, false, "blockTable.materials.a == 1 and materials == nil"},
        {"ignored", true, true,
         "ignored == nil and blockTable.ignored == nil and blockTable.blocks.Ground.material == 'immovable' "
         "and blockTable.blocks.w1.index == 1 and blockTable.blocks.w1.group == 'wood' and blockTable.blocks.w1.hp == 3 "
         "and blockTable.blocks.m2.index == 2 and blockTable.blocks.m2.group == 'misc' "
         "and blockTable.blocks.skipped == nil and blockTable.blocks.w2 == nil"},
    };
    // A fresh fixture for each case, so no case sees another case's globals or blocks.
    for (const Case& c : cases) {
        GameLuaFixture f;
        startLevel(f);
        // Named groups hold numbered definitions; other entries are not definitions.
        f.writeData("scripts/t.lua", "a = 1 wood = { { definition = 'w1', hp = 3 }, named = { definition = 'skipped' } } "
                                     "misc = { [2] = { definition = 'm2' } } text = 'x' local t = ... t[5] = { { definition = 'w2' } }");
        // report collects the printed report lines and the other output while the load runs.
        const GameLuaFixture::Reported r = f.report([&] { f.host->loadLuaFile("scripts/t.lua", c.tableName, c.intoBlockTable, c.asBlocks); });
        EXPECT_EQ("true", f.eval(c.check)) << c.tableName;
        // A good file prints nothing in any of the four cases.
        EXPECT_TRUE(r.lines.empty() && r.out.empty()) << c.tableName << r.out;
    }
}

// Each kind of failure (missing file, syntax error, runtime error, wrong key, unencrypted text)
// must print exactly one report line and its exception text. It must leave starTable as it was and
// leave nothing on the Lua stack.
TEST(GameLuaFiles, AFailedTableFileCostsOnlyItsTable) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* exception;
    } cases[] = {
        {"missing", "", "EXCEPTION: Failed to open "},
        {"syntax", GameLuaFixture::encrypted("a = = 1", GameLuaFixture::SCRIPT_KEY), "t.lua:1: unexpected symbol near '='"},
        {"runtime", GameLuaFixture::encrypted("a = 5 local t = nil t.x = 1", GameLuaFixture::SCRIPT_KEY),
         "t.lua:1: attempt to index local 't' (a nil value)"},
        {"wrong key", GameLuaFixture::encrypted("a = 5", GameLuaFixture::SAVE_KEY), "EXCEPTION: \n"},
        {"plain text", "a = 5", "EXCEPTION: \n"},
    };
    for (const Case& c : cases) {
        GameLuaFixture f;
        // An empty byte string means the file is never written, which gives the missing-file case.
        if (c.bytes.size())
            f.data.write("t.lua", c.bytes);
        // starTable is filled before the load so the check below can see that it survives.
        f.run("starTable = { old = true }");
        const GameLuaFixture::Reported r = f.report([&] { f.host->loadLuaFile("t.lua", "starTable", false, false); });
        EXPECT_EQ(std::vector<std::string>{"Unable to load lua file t.lua\n"}, r.lines) << c.name;
        // The exception text depends on the case. A wrong key and unencrypted text both give an
        // exception with an empty message.
        EXPECT_NE(std::string::npos, r.out.find(c.exception)) << c.name << ": " << r.out;
        EXPECT_EQ("true", f.eval("starTable.old")) << c.name;
        // top() of 0: the failed load left no values behind on the Lua stack.
        EXPECT_EQ(0, f.lua->top()) << c.name;
    }
}

// However deep the data folder, a script error names the file the player can find, whole.
TEST(GameLuaFiles, AScriptErrorNamesItsFileWhole) {
    const std::string name = "scripts/of-a-rather-long-folder-name/that-holds-the/logic-of-the-game.lua";
    const struct {
        const char* text;
        const char* line;
    } cases[] = {{"a = = 1", ":1: unexpected symbol"}, {"a = 5\nlocal t = nil t.x = 1", ":2: attempt to index"}};
    for (const auto& c : cases) {
        GameLuaFixture f;
        f.writeData(name, c.text);
        const GameLuaFixture::Reported r = f.report([&] { f.host->loadLuaFile(name.c_str(), "starTable", false, false); });
        // The slash, the file name and the line number must appear together, so the folders right
        // before the name reach the message.
        EXPECT_NE(std::string::npos, r.out.find("/logic-of-the-game.lua" + std::string(c.line))) << r.out;
    }
}

// pigs.lua defines 'same' at index 1 and wood.lua defines it again at index 2. The later load
// replaces the entry, taking wood's index and group. 'pig' keeps its group, so a second file adds
// to the blocks table and does not replace it.
TEST(GameLuaFiles, LaterBlockFilesAndDefinitionsWin) {
    GameLuaFixture f;
    startLevel(f);
    f.writeData("pigs.lua", "pigs = { { definition = 'same', from = 'pigs' }, { definition = 'pig' } }");
    f.writeData("wood.lua", "wood = { { definition = 'x' }, { definition = 'same', from = 'wood' } }");
    f.host->loadLuaFile("pigs.lua", "blocks", true, true);
    f.host->loadLuaFile("wood.lua", "blocks", true, true);
    EXPECT_EQ("true", f.eval("blockTable.blocks.same.from == 'wood' and blockTable.blocks.same.index == 2 "
                              "and blockTable.blocks.same.group == 'wood' and blockTable.blocks.pig.group == 'pigs'"));
}

TEST(GameLuaFiles, ErroneousTextsLeaveTheCallingScriptRunning) {
    GameLuaFixture f;
    // Each load increments loaded and only then raises, so loaded counts how many loads ran up to
    // the error.
    f.writeData("globals.lua", "loaded = (loaded or 0) + 1 _G.error('stop')");
    f.writeData("object.lua", "value = 1 _G.error('stop')");
    const GameLuaFixture::Reported r = f.report([&] {
        // The first 1000 failing loads are called directly from C++.
        for (int i = 0; i < 1000; ++i)
            f.host->loadLuaFile("globals.lua", "", false, false);
        // The next 1000 are called from inside one script. after = i runs after each call, which
        // shows that a failing load does not stop the calling script.
        f.run("after = 0 for i = 1, 1000 do holder = {} loadLuaFileToObject('object.lua', holder, 'o') after = i end");
    });
    // The assignments made before each error stay in place.
    EXPECT_EQ("1000", f.eval("loaded"));
    EXPECT_EQ("1000", f.eval("after"));
    // One report line per failed load, 2000 in all. The last one comes from the script's loads.
    EXPECT_EQ(2000u, r.lines.size());
    EXPECT_EQ("Unable to load lua file object.lua\n", r.lines.back());
    size_t exceptions = 0;
    // Each search starts one character past the previous match, so every occurrence is counted
    // once.
    for (size_t at = r.out.find("EXCEPTION: stop\nCall stack:"); at != std::string::npos;
         at = r.out.find("EXCEPTION: stop\nCall stack:", at + 1))
        ++exceptions;
    EXPECT_EQ(2000u, exceptions);
    // 2000 failures leave nothing on the Lua stack.
    EXPECT_EQ(0, f.lua->top());
}

// compile must leave the host ready only for an encrypted script that compiles and defines
// updateValues. A syntax error, a missing updateValues and unencrypted text each print an
// exception and leave it not ready.
TEST(GameLuaFiles, CompileMakesTheHostReadyOnlyWhenTheGameLogicRuns) {
    const std::string callbacks = "function gameResumed() resumed = true end function gamePaused() paused = true end ";
    struct Case {
        const char* name;
        std::string bytes;
        bool ready;
        const char* exception;
    } cases[] = {
        {"good", GameLuaFixture::encrypted(callbacks + "function updateValues() updated = true end",
                                           GameLuaFixture::SCRIPT_KEY), true, ""},
        {"syntax", GameLuaFixture::encrypted("function (", GameLuaFixture::SCRIPT_KEY), false,
         "EXCEPTION: Error while compiling Lua: "},
        {"no updateValues", GameLuaFixture::encrypted(callbacks, GameLuaFixture::SCRIPT_KEY), false, "EXCEPTION: "},
        {"plain text", callbacks + "function updateValues() end", false, "EXCEPTION: \n"},
    };
    for (const Case& c : cases) {
        GameLuaFixture f;
        const std::string path = f.data.write("scripts/gamelogic.lua", c.bytes);
        // Callbacks of an earlier script: activation reaches them only once the host is ready.
        f.run("function gameResumed() resumed = 'early' end function gamePaused() paused = 'early' end");
        const GameLuaFixture::Reported r = f.report([&] { f.host->compile(path.c_str()); });
        // The good case expects an empty prefix, which find always locates at 0. Its output must
        // therefore also be empty, which the next line checks.
        EXPECT_EQ(0u, r.out.find(c.exception)) << c.name << ": " << r.out;
        // Only the good case must print nothing; for the failing cases this compares the output
        // with itself.
        EXPECT_EQ(c.ready ? "" : r.out, r.out) << c.name;
        // A ready host passes activate(true) and activate(false) on to gameResumed and gamePaused.
        f.host->activate(true);
        f.host->activate(false);
        // updated comes from updateValues, which has run by this point only in the good case.
        EXPECT_EQ(c.ready ? "true true true" : "nil nil nil",
                  f.eval("_G.tostring(updated) .. ' ' .. _G.tostring(resumed) .. ' ' .. _G.tostring(paused)"))
            << c.name;
    }
}

TEST(GameLuaFiles, LoadLuaFileToObjectStoresAnObjectOverTheHost) {
    GameLuaFixture f;
    // The object's code reaches the host's globals through gamelua, so twice() doubles the host's
    // base.
    f.writeData("levels/object.lua", "value = 5 function twice() return gamelua.base * 2 end");
    // base is 21, so answer is 42. The object's gamelua field is the host table itself.
    f.run("base = 21 holder = {} loadLuaFileToObject('levels/object.lua', holder, 'o') "
          "value = holder.o.value answer = holder.o.twice() same = holder.o.gamelua == this");
    EXPECT_EQ("5 42 true", f.eval("value .. ' ' .. answer .. ' ' .. _G.tostring(same)"));

    // A missing file prints one report line and an exception. holder.o is not set, and the script
    // goes on to set went.
    const GameLuaFixture::Reported r = f.report([&] { f.run("holder = {} loadLuaFileToObject('gone.lua', holder, 'o') went = 'on'"); });
    EXPECT_EQ(std::vector<std::string>{"Unable to load lua file gone.lua\n"}, r.lines);
    EXPECT_EQ(0u, r.out.find("EXCEPTION: Failed to open ")) << r.out;
    EXPECT_EQ("nil on", f.eval("_G.tostring(holder.o) .. ' ' .. went"));

    // A wrong type for the path, the holder or the name, or a missing name, each raises
    // LuaException. Each call gets a fresh fixture.
    for (const char* call : {"loadLuaFileToObject(1, {}, 'o')", "loadLuaFileToObject('levels/object.lua', 'x', 'o')",
                             "loadLuaFileToObject('levels/object.lua', {}, 2)", "loadLuaFileToObject('levels/object.lua', {})"}) {
        GameLuaFixture g;
        EXPECT_THROW(g.run(call), lua::LuaException) << call;
    }
}

TEST(GameLuaFiles, CheckForLuaFileLooksInTheDataFolder) {
    GameLuaFixture f;
    f.data.write("here.lua", "x = 1");
    f.run("found, missing, folder = checkForLuaFile('here.lua'), checkForLuaFile('gone.lua'), checkForLuaFile('')");
    EXPECT_TRUE(f.host->getBoolean("found"));
    EXPECT_FALSE(f.host->getBoolean("missing"));
    // An empty name names the data folder itself, which is no file, so the check gives false.
    EXPECT_FALSE(f.host->getBoolean("folder"));
    // Only the core's own note of each failed open.
    for (const std::string& line : f.debug.lines())
        EXPECT_EQ(0u, line.find("Created Throwable( \"Failed to open ")) << line;
}

// The bundle file holds "head", the encrypted text, then "tail". addFile maps the path to offset
// 4, which skips "head", with the text's length, which stops before "tail".
TEST(GameLuaFiles, BundleEntriesAreDataFiles) {
    GameLuaFixture f;
    const std::string text = GameLuaFixture::encrypted("bundled = true", GameLuaFixture::SCRIPT_KEY);
    const std::string bundle = f.data.write("data.bundle", "head" + text + "tail");
    io::FileBundle index;
    index.addFile(f.app.path("scripts/inside.lua"), bundle.c_str(), 4, static_cast<int>(text.size()));
    // sm_fileBundle is static and shared by every FileInputStream, so it is reset right after use
    // and cannot reach later tests.
    io::FileInputStream::sm_fileBundle = &index;
    f.run("found = checkForLuaFile('scripts/inside.lua')");
    f.host->loadLuaFile("scripts/inside.lua", "t", false, false);
    io::FileInputStream::sm_fileBundle = nullptr;
    EXPECT_EQ("true true", f.eval("_G.tostring(found) .. ' ' .. _G.tostring(t.bundled)"));
}

TEST(GameLuaFiles, PrintGlobalsNamesEveryKeyWhoseValueIsNoFunction) {
    GameLuaFixture f;
    // Lua's own walk of the host table gives the expected lines, in the same order.
    f.run("count = 0 answer = 42 _G.rawset(this, 2.5, 'half') _G.rawset(this, true, 'yes') "
          "expected = {} for k, v in _G.pairs(this) do "
          "  if _G.type(v) ~= 'function' then "
          "    if _G.type(k) == 'string' then expected[#expected + 1] = 'Name: ' .. k .. '\\n' "
          "    elseif _G.type(k) == 'number' then expected[#expected + 1] = _G.string.format('Number: %f\\n', k) end "
          "  end end "
          "count = #expected");
    const int count = static_cast<int>(f.host->getNumber("count"));
    std::vector<std::string> expected;
    const lua::LuaTable lines = f.host->getTable("expected");
    // The Lua strings are copied into std::string so the vectors can be compared.
    for (int i = 1; i <= count; ++i)
        expected.push_back(lines.getString(i).c_str());
    // printGlobals must print exactly these lines, in pairs' order.
    EXPECT_EQ(expected, f.report([&] { f.run("printGlobals()"); }).lines);
    EXPECT_NE(expected.end(), std::find(expected.begin(), expected.end(), "Number: 2.500000\n"));
    EXPECT_NE(expected.end(), std::find(expected.begin(), expected.end(), "Name: answer\n"));
    // printGlobals is itself a function value, so it is never listed.
    EXPECT_EQ(expected.end(), std::find(expected.begin(), expected.end(), "Name: printGlobals\n"));
}

// throwException raises a lang::Exception whose message does not contain the argument.
TEST(GameLuaFiles, ThrowExceptionRaisesAnEmptyError) {
    GameLuaFixture f;
    try {
        f.run("throwException('not used')");
        // FAIL is reached only if run returned without throwing.
        FAIL() << "nothing thrown";
    } catch (const lang::Exception& e) {
        EXPECT_EQ(std::string::npos, std::string(e.getMessage().format().c_str()).find("not used"));
    }
}

} // namespace
