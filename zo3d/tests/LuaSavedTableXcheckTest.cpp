// Every saved-table text checked by Debian's own Lua 5.1: luac5.1 -p accepts it, and
// lua5.1 loads it into a table equal to the native one (numbers compared as floats,
// by reading lua5.1's dump back natively). A precompiled chunk is refused by read.
#include "LuaTestSupport.h"
#include "SavedTableCases.h"
#include "../../zo-core/tests/TempFolder.h"
#include "TreePath.h"

#include <lua/LuaException.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using lua::LuaException;
using lua::LuaState;
using lua::LuaTable;

namespace {

/** Runs command; its standard output, and its exit status in *status. */
std::string run(const std::string& command, int* status) {
    // Collects everything the command prints; the caller reads the exit status from *status, which
    // is -1 when the pipe could not be opened and the text is then empty.
    std::string output;
    // Appending " 2>&1" sends the command's error output into the same pipe, so a complaint from
    // luac5.1 or lua5.1 comes back in the returned text and appears in the failure message.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        *status = -1;
        return output;
    }
    char buffer[4096];
    // fread returns 0 at end of stream, which ends the loop; only the n bytes actually read are
    // appended, so output holding NUL bytes is kept whole.
    for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        output.append(buffer, n);
    *status = pclose(pipe);
    return output;
}

std::string shellQuoted(const std::filesystem::path& path) {
    // Single quotes keep a temporary path with spaces as one shell word.
    return "'" + path.string() + "'";
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary mode, so the bytes of a compiled chunk reach readText
    // unchanged.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class LuaSavedTableXcheck : public testing::Test {
protected:
    TempFolder m_temp;
    /** Where the texts are written. */
    const std::filesystem::path m_folder{m_temp.path()};
};

TEST_F(LuaSavedTableXcheck, DebiansLuaLoadsEverySavedText) {
    const std::string checker = zotest::treePath(ZO_TEST_DATA_DIR) + "/savedtable_check.lua";
    for (const SavedTableCase& c : savedTableCases()) {
        // A fresh state for each case keeps the tables of earlier cases out of this interpreter.
        LuaState state;
        LuaTable original = buildCase(state, c);
        std::filesystem::path file = m_folder / (std::string(c.name) + ".lua");
        writeFile(file, savedText(original));

        int status = 0;
        std::string output = run("luac5.1 -p " + shellQuoted(file), &status);
        // EXPECT rather than ASSERT: a syntax complaint still lets the load check run and report
        // its own output for the same case.
        EXPECT_EQ(0, status) << c.name << ": " << output;

        std::string dump = run("lua5.1 " + shellQuoted(checker) + " " + shellQuoted(file), &status);
        // ASSERT, because without a dump there is nothing to compare and the case's later steps
        // would only add noise.
        ASSERT_EQ(0, status) << c.name << ": " << dump;
        LuaTable loaded(&state);
        // The checker's output is itself saved-table text; its "dump" field holds the table as
        // lua5.1 saw it.
        readText(loaded, dump);
        state.pushTable(original);
        state.pushTable(loaded.getTable("dump"));
        // The two tables sit at -2 and -1; an empty difference string means they are equal.
        EXPECT_EQ("", savedTableDifference(state.lua(), -2, -1)) << c.name << ":\n" << dump;
        state.pop(2);
    }
}

TEST_F(LuaSavedTableXcheck, ReadRefusesWhatLuac51Compiled) {
    std::filesystem::path source = m_folder / "compiled_source.lua";
    std::filesystem::path compiled = m_folder / "compiled.luac";
    writeFile(source, "x = 1\n");
    int status = 0;
    // With -o, luac5.1 writes the compiled chunk to the named file instead of only checking
    // syntax.
    std::string output = run("luac5.1 -o " + shellQuoted(compiled) + " " + shellQuoted(source), &status);
    ASSERT_EQ(0, status) << output;

    LuaState state;
    LuaTable t(&state);
    try {
        readText(t, readFile(compiled));
        // Reached only if readText returned without throwing.
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_EQ("Error while compiling Lua: ByteArrayInputStream: binary chunk refused", messageOf(e));
    }
    // The refused chunk leaves the table without entries.
    EXPECT_EQ(0, t.size());
}

} // namespace
