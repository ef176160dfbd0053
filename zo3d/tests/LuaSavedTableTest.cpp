// Saved-table text: the exact text of the pinned shapes, the round trip of
// every case, and how read treats the stream and the table.
#include "LuaTestSupport.h"
#include "SavedTableCases.h"

#include <lua/LuaException.h>
#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>

#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <io/IOException.h>
#include <lang/Format.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

using lua::LuaException;
using lua::LuaState;
using lua::LuaTable;

namespace {

// Sorting the lines lets unordered cases compare as sets of lines, so the order in which fields
// are written is not checked for them.
std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST(LuaSavedTable, WritesTheExactText) {
    for (const SavedTableCase& c : savedTableCases()) {
        // Cases without a pinned text take part only in the round-trip test.
        if (!c.text)
            continue;
        LuaState state;
        std::string text = savedText(buildCase(state, c));
        if (c.ordered) {
            EXPECT_EQ(c.text, text) << c.name;
        } else {
            // Unordered cases must match in both their sorted lines and their total length.
            EXPECT_EQ(sortedLines(c.text), sortedLines(text)) << c.name << ":\n" << text;
            EXPECT_EQ(std::string(c.text).size(), text.size()) << c.name;
        }
        EXPECT_EQ(0, state.top()) << c.name;
    }
}

TEST(LuaSavedTable, EveryCaseReadsBackIntoAnEqualTable) {
    for (const SavedTableCase& c : savedTableCases()) {
        LuaState state;
        LuaTable original = buildCase(state, c);
        LuaTable loaded(&state);
        // Both tables are pushed so that savedTableDifference can compare stack slots -2 and -1;
        // an empty string means the tables are equal.
        readText(loaded, savedText(original));
        state.pushTable(original);
        state.pushTable(loaded);
        EXPECT_EQ("", savedTableDifference(state.lua(), -2, -1)) << c.name << ":\n" << savedText(original);
        state.pop(2);
    }
}

TEST(LuaSavedTable, NumericStringKeyStaysAString) {
    LuaState state;
    LuaTable original(&state);
    // The key "10" must come back as a string key, not as the numeric key 10.
    original.setNumber("10", 5);
    LuaTable loaded(&state);
    readText(loaded, savedText(original));
    EXPECT_FLOAT_EQ(5.0f, loaded.getNumber("10"));
    EXPECT_TRUE(loaded.isNil(10));
}

TEST(LuaSavedTable, NumbersKeepTheirFloat) {
    LuaState state;
    LuaTable t(&state);
    // The values include the largest and smallest positive floats, negative zero and values
    // needing more than six digits. Each is compared with EXPECT_EQ, so it must come back exactly.
    const float values[] = {0.8f, 1e6f, 1234567.0f, 16777215.0f, 0.1f, 1.0f / 3, 3.4028235e38f, 1.4e-45f, -0.0f, 123456.7f};
    for (float v : values) {
        t.setNumber("v", v);
        LuaTable loaded(&state);
        readText(loaded, savedText(t));
        EXPECT_EQ(v, loaded.getNumber("v")) << savedText(t);
    }
}

TEST(LuaSavedTable, ReadKeepsFieldsTheTextDoesNotAssign) {
    LuaState state;
    LuaTable t(&state);
    t.setNumber("kept", 1);
    t.setNumber("replaced", 2);
    // read assigns into the existing table. Fields the text leaves alone stay, and the added field
    // lands in t rather than in the globals.
    readText(t, "replaced = 3\nadded = 'x'\n");
    EXPECT_FLOAT_EQ(1.0f, t.getNumber("kept"));
    EXPECT_FLOAT_EQ(3.0f, t.getNumber("replaced"));
    EXPECT_STREQ("x", t.getString("added").c_str());
    EXPECT_TRUE(state.globals().isNil("added"));
}

/** A text stream that records the order in which read asks for its name and size. */
class NamedStream : public io::ByteArrayInputStream {
public:
    NamedStream(const std::string& text) : io::ByteArrayInputStream(text.data(), static_cast<int>(text.size())) {}

    // Both overrides log their calls into m_asked, which is mutable because the overrides are
    // const.
    int available() const override {
        m_asked.push_back("available");
        return io::ByteArrayInputStream::available();
    }
    lang::String toString() const override {
        m_asked.push_back("toString");
        return "settings.lua";
    }

    mutable std::vector<std::string> m_asked;
};

TEST(LuaSavedTable, ReadNamesTheChunkAfterTheStream) {
    LuaState state;
    LuaTable t(&state);
    NamedStream in("a = = 1");
    try {
        t.read(&in);
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_EQ("Error while compiling Lua: settings.lua:1: unexpected symbol near '='", messageOf(e));
    }
    // read asks for the name before the size, and the compile error leaves the table empty.
    EXPECT_EQ((std::vector<std::string>{"toString", "available"}), in.m_asked);
    EXPECT_EQ(0, t.size());
}

TEST(LuaSavedTable, ReadRefusesPrecompiledChunks) {
    LuaState state;
    LuaTable t(&state);
    t.setNumber("kept", 1);
    // Bytes the loader takes as a binary chunk are refused at compile time. The existing field
    // stays and the stack is left empty.
    NamedStream in(std::string("\x1bLua") + "\x51 compiled");
    try {
        t.read(&in);
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_EQ("Error while compiling Lua: settings.lua: binary chunk refused", messageOf(e));
    }
    EXPECT_EQ(1, t.size());
    EXPECT_EQ(0, state.top());
}

TEST(LuaSavedTable, RuntimeErrorsOfTheTextKeepEarlierAssignments) {
    LuaState state;
    LuaTable t(&state);
    try {
        readText(t, "a = 1\nb = c.d\n");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_EQ("ByteArrayInputStream:2: attempt to index global 'c' (a nil value) (call stack not available)",
                  messageOf(e));
    }
    EXPECT_FLOAT_EQ(1.0f, t.getNumber("a"));
    readText(t, "b = 2");
    EXPECT_FLOAT_EQ(2.0f, t.getNumber("b"));
}

/** Accepts a few bytes, then fails. */
class FullStream : public io::OutputStream {
public:
    // Counts bytes and throws IOException once more than 10 have been written, so writing any
    // longer text fails partway.
    void write(const void*, int size) override {
        m_written += size;
        if (m_written > 10)
            lang::throwError(io::IOException(lang::Format("Disk full")));
    }
    lang::String toString() const override { return "full"; }

private:
    int m_written = 0;
};

TEST(LuaSavedTable, WriteLetsStreamFailuresPass) {
    LuaState state;
    LuaTable t = buildCase(state, savedTableCases()[1]);
    state.pushNumber(1);
    FullStream out;
    // The IOException passes through write, and the pushed 1 is still the only stack entry
    // afterwards.
    EXPECT_THROW(t.write(&out, 0, false), io::IOException);
    EXPECT_EQ(1, state.top());
}

TEST(LuaSavedTable, WriteOfAConstructorBodyAtAMargin) {
    LuaState state;
    LuaTable t(&state);
    t.setNumber("a", 1);
    io::ByteArrayOutputStream out(64);
    // With margin 8 and the flag set, the field is indented by eight spaces and ends with a comma.
    t.write(&out, 8, true);
    const lang::Array<unsigned char>& bytes = out.toByteArray();
    EXPECT_EQ("        a = 1,\n", std::string(reinterpret_cast<const char*>(bytes.begin()), bytes.size()));
}

} // namespace
