/*
 * Checks findTextureResources against the shell's find. The png, tga and wav files under "tex",
 * cut to their base names, must be exactly the names the manager reports as cached, for every file
 * in the temporary folder.
 */
#include "FakeContext.h"
#include "../ImageTestUtil.h"
#include "../../../zo-core/tests/TempFolder.h"

#include <hgr/DefaultResourceManager.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace {

/** The lines a shell command prints. */
std::set<std::string> outputLines(const std::string& command) {
    // Splits a command's output at newlines into a set, so order and duplicates drop out of the
    // comparison.
    std::set<std::string> lines;
    std::istringstream in(imgtest::commandOutput(command));
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// The file search indexes the base names that find lists for the same kinds of file.
TEST(HgrResourceManagerExt, FileSearchIndexesWhatFindLists) {
    TempFolder t;
    // Decoys around the texture files: a text file, a folder named dir.png, a double extension,
    // and a png outside "tex".
    for (const char* name : {"tex/a.png", "tex/b.tga", "tex/sub/c.wav", "tex/sub/a.tga", "tex/sub/deep/e.png",
                             "tex/notes.txt", "tex/dir.png/f.txt", "tex/sub/g.tga.txt", "outside.png"})
        t.write(name, "x");
    const std::set<std::string> expected =
        outputLines("find '" + t.path("tex") + "' -type f \\( -name '*.png' -o -name '*.tga' -o -name '*.wav' \\)" +
                    " -printf '%f\\n' | sed 's/\\.[^.]*$//' | sort -u");
    // Checks the shell pipeline itself before its result is used to judge the manager.
    ASSERT_EQ((std::set<std::string>{"a", "b", "c", "e"}), expected);

    lang::Ptr<FakeContext> context = new FakeContext;
    lang::Ptr<hgr::DefaultResourceManager> manager = new hgr::DefaultResourceManager(context);
    manager->findTextureResources((t.path("tex") + "/*").c_str());
    // Every entry, decoys and folders included, must be cached exactly when find listed its base
    // name; "outside" must stay uncached.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(t.path())) {
        const std::string base = entry.path().stem().string();
        EXPECT_EQ(expected.count(base) > 0, manager->isTextureCached(base.c_str())) << entry.path();
    }
}

} // namespace
