// Trajectory lists and clipText's word wrap, with a font whose glyphs are all 10 px wide.
#include "support/DrawScene.h"

#include <lang/String.h>
#include <lang/Throwable.h>
#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Drops every space, line feed and UTF-8 zero-width space (U+200B), the separators clipText may
// discard at a break, so a text and its wrapped lines compare equal whatever the wrap did with
// them.
std::string withoutBreaks(std::string text) {
    for (const std::string gap : {" ", "\n", "\xE2\x80\x8B"}) {
        for (size_t at; (at = text.find(gap)) != std::string::npos;)
            text.erase(at, gap.size());
    }
    return text;
}

TEST(GameLua, TrajectorySlotsSwitchAndEmpty) {
    GameLuaFixture f;
    f.run("addToTrajectory(1, 1, 2) addPuffToTrajectory(3, 5, 6)"
          "addToTrajectory(0, 9, 9) addToTrajectory(4, 9, 9) addPuffToTrajectory(-1, 9, 9) addToTrajectory(0/0, 9, 9)");
    auto sizes = [&](bool puffs) {
        std::vector<int> out;
        for (int i = 0; i < 6; ++i)
            out.push_back(f.host->trajectory(i, puffs).size());
        return out;
    };
    // Slot 1 fills index 0 and puff slot 3 fills index 2; slots 0, 4, -1 and NaN add nothing.
    EXPECT_EQ((std::vector<int>{1, 0, 0, 0, 0, 0}), sizes(false));
    EXPECT_EQ((std::vector<int>{0, 0, 1, 0, 0, 0}), sizes(true));
    // After the switch, slot 1 writes index 3 and 2.9 truncates to slot 2, index 4.
    f.run("startNewTrajectory() addToTrajectory(1, 3, 4) addToTrajectory(2.9, 3, 4)");
    EXPECT_EQ((std::vector<int>{1, 0, 0, 1, 1, 0}), sizes(false)) << "the previous shot stays";
    EXPECT_EQ(2.0f, f.host->trajectory(0, false)[0].y);
    // Switching back empties indices 0 to 2 in both lists, while 3 and 4 keep their points.
    f.run("startNewTrajectory()");
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 1, 0}), sizes(false));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0}), sizes(true));
}

/** A scene with a font of 10 px glyphs for the printable ASCII, U+200B and a surrogate pair. */
struct TextScene : DrawScene {
    // The two UTF-16 halves of U+1F600 are separate 10 px glyphs, so the emoji measures 20 and a
    // break could fall between its units.
    TextScene() {
        std::vector<int> codes;
        for (int c = 32; c < 127; ++c)
            codes.push_back(c);
        codes.push_back(0x200B);
        codes.push_back(0xD83D);
        codes.push_back(0xDE00);
        font("font10", codes, 10);
    }

    /** clipText of text at maxWidth: the lines joined by '|', then the widest line's width. */
    std::string clip(const std::string& text, float maxWidth) {
        lua::LuaTable globals = lua->globals();
        // The text goes in through a global, so quotes, backslashes and line feeds in it need no
        // Lua escaping.
        globals.setString("clipSource", text.c_str());
        // Lines are joined with '|' and the widest width follows the last space; callers split on
        // both, so no test text contains '|'.
        run("clipText('nosuchset', _G.clipSource, " + std::to_string(maxWidth) + ")"
            "local out, i = '', 1 while clippedText.lines[i] do out = out .. (i > 1 and '|' or '') .. "
            "clippedText.lines[i] i = i + 1 end clipResult = out .. ' ' .. clippedText.widestLine");
        return host->getString("clipResult").c_str();
    }
};

// A line must be narrower than maxWidth. 'ab cd' is 50 wide, so at 50 it breaks at the space and
// at 51 stays whole. At 35, three 10 px glyphs fit per line; at 5 none fits, yet each line still
// takes one. A leading separator gives an empty first line, a trailing line feed no empty last
// line.
TEST(GameLua, ClipTextWrapsAtSeparators) {
    struct Row {
        const char* text;
        float maxWidth;
        const char* expected;
    } rows[] = {
        {"well-known word", 110, "well-known|word 100"},
        {"abcdefghij", 35, "abc|def|ghi|j 30"},
        {"abc", 5, "a|b|c 10"},
        {"a\n\nb", 100, "a||b 10"},
        {"a\n", 100, "a 10"},
        {" abcdefghijkl", 50, "|abcd|efgh|ijkl 40"},
        {"abcd efgh", 40, "abc|d|efg|h 30"},
        {"ab cd", 50, "ab|cd 20"},
        {"ab cd", 51, "ab cd 50"},
        {"ab  \xE2\x80\x8B cd", 30, "ab|cd 20"},
        {"  ab\n  cd", 100, "  ab|  cd 40"},
    };
    for (const Row& r : rows) {
        TextScene s;
        EXPECT_EQ(r.expected, s.clip(r.text, r.maxWidth)) << r.text;
    }
}

TEST(GameLua, ClipTextNeverSplitsASurrogatePair) {
    TextScene s;
    // "a" + U+1F600 + "b": a break after 2 units would split the pair.
    EXPECT_EQ("a|\xF0\x9F\x98\x80|b 20", s.clip("a\xF0\x9F\x98\x80" "b", 25));
    // At 5 not even one unit fits, yet the pair stays on one 20 px line, wider than maxWidth.
    EXPECT_EQ("\xF0\x9F\x98\x80|b 20", s.clip("\xF0\x9F\x98\x80" "b", 5));
}

TEST(GameLua, ClipTextKeepsOtherKeysAndReplacesLines) {
    TextScene s;
    // Keeping the first lines table shows the second call installs a new table instead of
    // refilling it, while the script's own key mine survives both calls.
    s.run("clippedText.mine = 5 clipText('x', 'ab cd', 30) first = clippedText.lines clipText('x', 'ef', 30)");
    s.run("same = first == clippedText.lines keep = clippedText.mine");
    EXPECT_FALSE(s.host->getBoolean("same"));
    EXPECT_EQ(5, s.host->getNumber("keep"));
}

TEST(GameLua, ClipTextWithoutFontRaises) {
    GameLuaFixture f;
    try {
        f.run("clipText('set', 'id', 100)");
        FAIL() << "no error";
    } catch (const lang::Throwable& e) {
        EXPECT_NE(std::string::npos,
                  std::string(e.getMessage().format().c_str()).find("No font is set while trying to get string width"));
    }
}

TEST(GameLua, ClipTextRandomTextsFitAndComeBackWhole) {
    const std::string alphabet[] = {"a", "b", "c", " ", " ", "-", "\n", "\xE2\x80\x8B"};
    // The fixed seed replays the same 1000 texts on every run; space appears twice in the alphabet
    // so separators are common.
    std::mt19937 random(28);
    TextScene s;
    for (int round = 0; round < 1000; ++round) {
        std::string text;
        const int length = 1 + int(random() % 40);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % 8];
        const float maxWidth = float(5 + random() % 80);
        const std::string result = s.clip(text, maxWidth);
        const std::string joined = result.substr(0, result.rfind(' '));
        // Every line narrower than maxWidth unless one unit long.
        std::string concatenated;
        size_t begin = 0;
        for (size_t bar = 0; bar != std::string::npos; begin = bar + 1) {
            bar = joined.find('|', begin);
            const std::string line = joined.substr(begin, bar == std::string::npos ? bar : bar - begin);
            // UTF-8 never needs fewer bytes than UTF-16 needs units, so line.size() + 1 slots hold
            // any line.
            std::vector<short> units(line.size() + 1);
            const int n = lang::String(line.c_str()).getUTF16(units.data(), int(units.size()));
            // n counts UTF-16 units of 10 px each; an empty line passes with n = 0.
            ASSERT_TRUE(n * 10 < maxWidth || n == 1) << text << " / " << maxWidth << " / " << line;
            concatenated += line;
        }
        // The lines hold every character but the dropped spaces, zero-width spaces and line feeds, in order.
        EXPECT_EQ(withoutBreaks(text), withoutBreaks(concatenated)) << text << " / " << maxWidth;
    }
}

} // namespace
