// The data-only reader of saved tables: every table a save writes reads back
// as read gives it, and hostile texts give nothing, bounded in memory and time.
#include "SavedTableCases.h"
#include "support/OrChainText.h"

#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <lua/SavedTableReader.h>

#include <gtest/gtest.h>

#include <string>

using lua::LuaState;
using lua::LuaTable;
using lua::SavedTableReader;

namespace {

bool readData(SavedTableReader& reader, LuaTable& table, const std::string& text) {
    return reader.read(text.data(), text.size(), "saved", table);
}

TEST(SavedTableReader, EveryWrittenTableReadsBackAsReadGivesIt) {
    for (const SavedTableCase& c : savedTableCases()) {
        LuaState state;
        const std::string text = savedText(buildCase(state, c));
        LuaTable expected(&state);
        readText(expected, text);
        LuaTable loaded(&state);
        SavedTableReader reader;
        if (!readData(reader, loaded, text)) {
            // The one thing a save may hold that is refused: numbers that are no numbers.
            EXPECT_NE(-1, reader.failure().indexOf("not finite")) << c.name << ": " << reader.failure().c_str();
            continue;
        }
        state.pushTable(expected);
        state.pushTable(loaded);
        EXPECT_EQ("", savedTableDifference(state.lua(), 1, 2)) << c.name << ":\n" << text;
        state.setTop(0);
    }
}

TEST(SavedTableReader, HostileTextsGiveNothingWithinTheMemoryCap) {
    const struct {
        const char* name;
        std::string text;
        const char* failure;
    } cases[] = {
        {"pattern bomb", "x = (\"a\"):rep(40):find((\"a*\"):rep(40) .. \"b\")", "attempt to index"},
        {"repeat bomb", "a = 1 x = (\"x\"):rep(1e9)", "attempt to index"},
        {"doubling", "a = 1 x = \"xxxxxxxx\" while true do x = x .. x end", "not enough memory"},
        {"endless loop", "a = 1 while true do end", "instruction limit reached"},
        {"key fill", "a = 1 local t = ... for i = 1, 1e9 do t[\"k\" .. i] = i end", "not enough memory"},
        {"a library", "a = 1 b = string.format(\"%d\", 1)", "attempt to index"},
        {"a function", "a = 1 f = function() end", "type function"},
        {"not a number", "a = 1 n = 0/0", "not finite"},
        {"infinite", "a = 1 n = { -1/0 }", "not finite"},
        {"infinite key", "a = 1 local t = ... t[1/0] = 1", "not finite"},
        {"itself", "a = 1 local t = ... t.t = t", "nested deeper"},
        {"deep", "a = 1 local t = ... for i = 1, 40 do t.t = {} t = t.t end", "nested deeper"},
        {"many values", "a = 1 t = {} for i = 1, 100001 do t[i] = i end", "more than 100000"},
        {"one string often", "a = 1 local t = ... local s = 'xxxxxxxx' for i = 1, 16 do s = s .. s end "
                             "for i = 1, 3 do t[i] = s end", "more than 1048576 bytes of strings"},
        {"long keys", "a = 1 local t = ... local s = 'xxxxxxxx' for i = 1, 16 do s = s .. s end "
                      "for i = 1, 3 do t[s .. i] = i end", "more than 1048576 bytes of strings"},
        // Few steps, each copying a megabyte or comparing one: minutes within the instruction limit.
        {"copies", "local s = 'a' for i = 1, 20 do s = s .. s end for i = 1, 250000 do local u = s .. i end",
         "not enough memory"},
        {"the same copy", "local s = 'a' for i = 1, 20 do s = s .. s end local t = s .. s "
                          "for i = 1, 1e6 do local u = s .. s end", "time limit reached"},
        {"comparisons", "local s = 'a' for i = 1, 20 do s = s .. s end local t = s .. '' "
                        "for i = 1, 1e6 do local b = s < t end", "time limit reached"},
        {"compiled", "\x1bLua", "compiled"},
        {"syntax", "a = 1 b = ", "expected"},
    };
    for (const auto& c : cases) {
        LuaState state;
        LuaTable table(&state);
        table.setNumber("kept", 7.0f);
        SavedTableReader reader;
        EXPECT_FALSE(readData(reader, table, c.text)) << c.name;
        EXPECT_NE(-1, reader.failure().indexOf(c.failure)) << c.name << ": " << reader.failure().c_str();
        EXPECT_LE(reader.peakMemory(), SavedTableReader::MAX_MEMORY) << c.name;
        state.pushTable(table);
        int entries = 0;
        for (lua_pushnil(state.lua()); lua_next(state.lua(), 1); lua_pop(state.lua(), 1))
            ++entries;
        EXPECT_EQ(1, entries) << c.name;
        EXPECT_EQ(7.0f, table.getNumber("kept")) << c.name;
        state.setTop(0);
    }
}

// Told that the program ends, a read stops within a few instructions, whatever the text; told
// nothing, it goes on to its own bounds.
TEST(SavedTableReader, AReadIsCutShortWhenTheProgramEnds) {
    const struct {
        const char* name;
        bool (*ending)();
        const char* failure;
        bool cutShort;
    } cases[] = {
        {"ending", [] { return true; }, "cut short as the game ends", true},
        {"going on", [] { return false; }, "instruction limit reached", false},
    };
    for (const auto& c : cases) {
        LuaState state;
        LuaTable table(&state);
        SavedTableReader reader(c.ending);
        EXPECT_FALSE(readData(reader, table, "a = 1 while true do end")) << c.name;
        EXPECT_EQ(std::string(c.failure), reader.failure().c_str()) << c.name;
        EXPECT_EQ(c.cutShort, reader.cutShort()) << c.name;
        EXPECT_EQ(0, table.size()) << c.name;
    }
}

int s_endingAsked = 0;

// Compiling megabytes of text may take minutes: the time and the end of the program are
// checked from the text's first byte, however little it runs.
TEST(SavedTableReader, CompilingIsBoundedInTimeAndCutShortWhenTheProgramEnds) {
    const struct {
        const char* name;
        std::string text;
        bool (*ending)();
        const char* failure;
        bool cutShort;
    } cases[] = {
        {"a chain of or", orChainText(1000000), nullptr, "time limit reached", false},
        {"in a function never called", uncalledOrChainsText(1000000), nullptr, "time limit reached", false},
        {"ending partway", uncalledOrChainsText(1000000), [] { return ++s_endingAsked > 3; },
         "cut short as the game ends", true},
    };
    for (const auto& c : cases) {
        LuaState state;
        LuaTable table(&state);
        SavedTableReader reader(c.ending);
        s_endingAsked = 0;
        EXPECT_FALSE(readData(reader, table, c.text)) << c.name;
        EXPECT_EQ(std::string(c.failure), reader.failure().c_str()) << c.name;
        EXPECT_EQ(c.cutShort, reader.cutShort()) << c.name;
        EXPECT_EQ(0, table.size()) << c.name;
    }
}

// A failure may quote the text: a megabyte of it, terminal escapes, a line break, a character
// of several bytes or a run of stray continuation bytes at the cut give one short line, its
// control bytes escaped.
TEST(SavedTableReader, AFailureQuotesAtMostALineWithControlBytesEscaped) {
    const struct {
        const char* name;
        std::string text;
        std::string failure;
    } cases[] = {
        {"a megabyte", "x = 1 [[\x1b[2J" + std::string(1000000, 'a') + "]]",
         "saved:1: unexpected symbol near '[[\\27[2J" + std::string(200 - 41, 'a') + "..."},
        {"a line break", "x = 1 [[a\r\nb]]", "saved:2: unexpected symbol near '[[a..."},
        {"control bytes", "x = 1 'a\x01\x7f\tb'", "saved:1: unexpected symbol near ''a\\1\\127\\9b''"},
        {"a character at the cut", "x = 1 [[" + std::string(164, 'a') + "\xc3\xa9" + std::string(100, 'a') + "]]",
         "saved:1: unexpected symbol near '[[" + std::string(164, 'a') + "\xc3\xa9..."},
        {"no character at the cut", "x = 1 [[" + std::string(164, 'a') + std::string(300, '\xa8') + "]]",
         "saved:1: unexpected symbol near '[[" + std::string(164, 'a') + std::string(4, '\xa8') + "..."},
    };
    for (const auto& c : cases) {
        LuaState state;
        LuaTable table(&state);
        SavedTableReader reader;
        EXPECT_FALSE(readData(reader, table, c.text)) << c.name;
        EXPECT_EQ(c.failure, reader.failure().c_str()) << c.name;
    }
}

} // namespace
