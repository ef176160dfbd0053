// The built data folder checked with programs we did not write (sox, Lua 5.1,
// ImageMagick) and with the project's own tools.
#include "ToolRunner.h"
#include "TreePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

/** The files below folder whose names end in suffix, sorted. */
std::vector<std::string> filesIn(const std::string& folder, const std::string& suffix) {
    std::vector<std::string> files;
    if (fs::exists(folder))
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file() && e.path().string().size() >= suffix.size() &&
                e.path().string().compare(e.path().string().size() - suffix.size(), suffix.size(), suffix) == 0)
                files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

/** The names of the entries right in folder (files or not), sorted. */
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string output(const TempFolder& t, const std::string& command) {
    const Outcome r = run(t, command, true);
    EXPECT_EQ(0, r.code) << command << "\n" << r.err;
    return r.out;
}

} // namespace

TEST(SampleDataExt, EveryChunkFileDumps) {
    TempFolder t;
    const std::vector<std::string> files = filesIn(zotest::treePath(ZO_DATA_DIR), ".zo3d");
    // Sheets ui, game, stone_texture; composites ui_compo, game_compo; two fonts; the texts.
    EXPECT_EQ(8u, files.size());
    for (const std::string& file : files)
        EXPECT_NE(std::string::npos, output(t, "$T dump '" + file + "'").find("\nchunk ")) << file;
}

TEST(SampleDataExt, SoxReadsEverySoundInTheOutputFormat) {
    TempFolder t;
    std::vector<std::string> names;
    std::string files;
    for (const std::string& file : filesIn(zotest::treePath(ZO_DATA_DIR "/audio"), ".wav")) {
        names.push_back(fs::path(file).stem().string());
        files += " '" + file + "'";
    }
    const std::vector<std::string> expected = {
        "glass_break",  "glass_hit",    "launch",      "level_failed", "level_won", "light_rolling", "pig_pop",
        "rock_rolling", "stone_break", "stone_hit", "wood_break", "wood_hit",  "wood_rolling"};
    ASSERT_EQ(expected, names);
    // One line per file and field: channels, rate, bits.
    const std::string n = std::to_string(names.size());
    EXPECT_EQ(n + " 1\n" + n + " 22050\n" + n + " 16\n",
              output(t, "for f in c r b; do soxi -$f" + files + " | sort | uniq -c | awk '{ print $1, $2 }'; done"));
}

// The folders hold exactly the game's scripts and levels. Lua 5.1 compiles every
// file; a level also runs, in a fresh table as the game runs it, and names itself.
TEST(SampleDataExt, ScriptsAndLevelsDecryptIntoLua) {
    const std::vector<std::string> scripts = {
        "blocks_decorations.lua", "blocks_glass.lua", "blocks_hazard.lua", "blocks_misc.lua",
        "blocks_static.lua", "blocks_staticfragile.lua", "blocks_stone.lua", "blocks_wood.lua",
        "damagefactors.lua", "gamelogic.lua", "groups.lua", "levelgoals.lua",
        "loadlist.lua", "materials.lua", "particles.lua", "pigs.lua",
        "scoreobjects.lua", "starLimits.lua", "themes.lua", "vozuv.lua"};
    const std::vector<std::string> levels = {"Level1.lua", "Level2.lua", "Level3.lua"};
    ASSERT_EQ(scripts, namesIn(zotest::treePath(ZO_DATA_DIR "/scripts")));
    ASSERT_EQ(levels, namesIn(zotest::treePath(ZO_DATA_DIR "/levels")));

    TempFolder t;
    t.write("check.lua", "local path, expected = ...\n"
                         "local chunk = assert(loadfile(path))\n"
                         "if expected then\n"
                         "  local level = {}\n"
                         "  setfenv(chunk, level)\n"
                         "  chunk()\n"
                         "  assert(level.filename == expected, 'filename is ' .. tostring(level.filename))\n"
                         "end\n");
    const auto check = [&](const std::string& folder, const std::string& name, const std::string& expected) {
        output(t, "'" + zotest::treePath(ZO_CRYPT) + "' dec --key script '" + zotest::treePath(ZO_DATA_DIR) + "/" +
                      folder + "/" + name + "' plain.lua && lua5.1 check.lua plain.lua" + expected);
    };
    for (const std::string& name : scripts)
        check("scripts", name, "");
    for (const std::string& name : levels)
        check("levels", name, " '" + name + "'");
}

// Pixels of the atlas as ImageMagick reads them: premultiplied colours.
TEST(SampleDataExt, AtlasHoldsThePremultipliedColours) {
    TempFolder t;
    std::istringstream manifest(
        output(t, "$T dump --manifest '" + zotest::treePath(ZO_DATA_DIR) + "/images/game.zo3d'"));
    struct Case {
        const char* sprite;
        int x, y; // inside the sprite
        int r, g, b, a;
    };
    const Case cases[] = {
        {"BIRD_RED", 10, 20, 220, 40, 40, 255},
        {"PIG", 20, 6, 100, 200, 80, 255},
        {"WOOD_2X2", 20, 20, 190, 130, 60, 255},
        {"STONE_2X2", 20, 20, 140, 140, 150, 255},
        {"GLASS_2X2", 20, 20, 119, 154, 168, 179}, // (170, 220, 240) at 70 %
        {"SKY_TILE", 128, 128, 100, 115, 125, 128}, // (200, 230, 250) half way down its fade from clear
        {"GROUND_TILE", 64, 40, 120, 80, 40, 255},
        {"TRAIL_WHITE_1", 5, 5, 255, 255, 255, 255},
    };
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(manifest, line))
        lines.push_back(line);
    for (const Case& c : cases) {
        int x = -1, y = -1;
        for (const std::string& l : lines) {
            std::istringstream words(l);
            std::string word, name;
            if (words >> word >> name && word == "sprite" && name == c.sprite)
                words >> x >> y;
        }
        ASSERT_GE(x, 0) << c.sprite;
        std::istringstream rgba(output(t, "convert '" + zotest::treePath(ZO_DATA_DIR) + "/images/game.png[1x1+" +
                                              std::to_string(x + c.x) + "+" + std::to_string(y + c.y) +
                                              "]' -depth 8 rgba:- | od -An -tu1"));
        int r = -1, g = -1, b = -1, a = -1;
        rgba >> r >> g >> b >> a;
        // Rounding of the 70 % alpha and of the premultiplication.
        EXPECT_NEAR(c.r, r, 2) << c.sprite;
        EXPECT_NEAR(c.g, g, 2) << c.sprite;
        EXPECT_NEAR(c.b, b, 2) << c.sprite;
        EXPECT_NEAR(c.a, a, 2) << c.sprite;
    }
}

// Each level's star limits against the most it can score, reckoned by Lua 5.1 from the data alone:
// every pig's points, 10 points per unit of strength of everything that breaks and the points of
// every bird but the first. The limits rise, and three stars ask for every pig and at most three
// quarters of the breakable strength.
TEST(SampleDataExt, StarLimitsLieWithinEachLevelsMaximum) {
    TempFolder t;
    std::string files;
    for (const char* name : {"loadlist", "starLimits", "pigs", "blocks_wood", "blocks_stone", "blocks_glass",
                             "blocks_misc", "blocks_static", "blocks_decorations"})
        files += std::string(" scripts/") + name;
    for (const char* name : {"Level1", "Level2", "Level3"})
        files += std::string(" levels/") + name;
    t.write("score.lua", "local function load(path)\n"
                         "  local t = {}\n"
                         "  local chunk = assert(loadfile(path .. '.plain'))\n"
                         "  setfenv(chunk, t)\n"
                         "  chunk()\n"
                         "  return t\n"
                         "end\n"
                         "local blocks = {}\n"
                         "for _, name in ipairs({'pigs', 'blocks_wood', 'blocks_stone', 'blocks_glass', "
                         "'blocks_misc', 'blocks_static', 'blocks_decorations'}) do\n"
                         "  for _, list in pairs(load(name)) do\n"
                         "    for _, def in ipairs(list) do blocks[def.definition] = def end\n"
                         "  end\n"
                         "end\n"
                         "local list, limits = load('loadlist'), load('starLimits')\n"
                         "for i = 1, 3 do\n"
                         "  local key = 'Level' .. i\n"
                         "  local level = load(key)\n"
                         "  local pigs, birds, strength = 0, list.birdScore * (#level.birds - 1), 0\n"
                         "  for _, object in pairs(level.world) do\n"
                         "    local def = assert(blocks[object.definition], object.definition)\n"
                         "    if def.pig then pigs = pigs + list.pigScore end\n"
                         "    strength = strength + 10 * (def.strength or 0)\n"
                         "  end\n"
                         "  local l = limits[key]\n"
                         "  print(key, pigs, birds, strength, l[1], l[2], l[3])\n"
                         "end\n");
    std::istringstream lines(output(t, "for f in" + files + "; do '" + zotest::treePath(ZO_CRYPT) +
                                           "' dec --key script '" + zotest::treePath(ZO_DATA_DIR) +
                                           "/'$f.lua $(basename $f).plain || exit 1; done && lua5.1 score.lua"));
    int levels = 0;
    std::string level;
    double pigs, birds, strength, one, two, three;
    while (lines >> level >> pigs >> birds >> strength >> one >> two >> three) {
        ++levels;
        EXPECT_LT(0, pigs) << level;
        EXPECT_LE(pigs, one) << level;
        EXPECT_LT(one, two) << level;
        EXPECT_LT(two, three) << level;
        EXPECT_LE(three, pigs + birds + 0.75 * strength) << level;
    }
    EXPECT_EQ(3, levels);
}
