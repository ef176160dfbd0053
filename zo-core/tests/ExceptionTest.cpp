/*
 * Checks lang::Exception messages and the lang::Debug output channel. A message is a Format: its
 * pattern and arguments can be read apart, format() joins them, and a malformed pattern throws
 * FormatException when the Format is built. Debug::printf and Debug::warning hand their formatted
 * text to a function set with setCapture. The tests route that into the file-wide g_captured list,
 * while standard output and error are captured through gtest to see what reaches them.
 */
#include <io/DataCorruptedException.h>
#include <io/FileNotFoundException.h>
#include <lang/Debug.h>
#include <lang/FormatException.h>
#include <lang/OutOfMemoryException.h>
#include <lang/String.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace lang;

namespace {

TEST(Exception, SubclassIsCaughtAsExceptionWithItsMessage) {
    try {
        // The FileNotFoundException thrown through throwError is caught through its
        // lang::Exception base, still carrying the Format it was built with.
        throwError(io::FileNotFoundException(Format("Failed to open {0} for writing", "save.lua")));
        FAIL();
    } catch (Exception& e) {
        EXPECT_EQ(String("Failed to open {0} for writing"), e.getMessage().pattern());
        EXPECT_EQ(1, e.getMessage().arguments());
        EXPECT_EQ(String("Failed to open save.lua for writing"), e.getMessage().format());
    }
}

TEST(Exception, MessageOutlivesTheArgumentStrings) {
    io::DataCorruptedException copy;
    {
        String name("a name long enough to live on the heap");
        io::DataCorruptedException e(Format("Bad index {0} at line {1}", name, 7));
        // The copy is made inside the block, and the name string is destroyed at its end. The text
        // below therefore has to come from what the message kept of its arguments.
        copy = e;
    }
    EXPECT_EQ(String("Bad index a name long enough to live on the heap at line 7"), copy.getMessage().format());
}

TEST(Exception, OutOfMemoryHasEmptyMessage) {
    try {
        throw_OutOfMemoryException();
    } catch (OutOfMemoryException& e) {
        EXPECT_EQ(String(""), e.getMessage().format());
    }
}

TEST(Exception, MalformedPatternFailsAtConstruction) {
    try {
        // The pattern is checked when the Format is made. Position 7 is the 'x' after the brace in
        // "value {x}", where an argument index digit must be.
        Exception e(Format("value {x}"));
        FAIL();
    } catch (FormatException& e) {
        EXPECT_EQ(String("Failed to format \"value {x}\", digit expected at 7"), e.getMessage().format());
    }
}

TEST(Exception, InternalErrorNamesFileAndLine) {
    try {
        // internalError gets a path that is already stripped, and the message puts the line in
        // parentheses after it.
        internalError("lang/String", 42, "broken");
    } catch (Exception& e) {
        EXPECT_EQ(String("Internal error at lang/String(42): broken"), e.getMessage().format());
    }
}

TEST(Exception, ShowExceptionDialogPrintsToStandardOutput) {
    testing::internal::CaptureStdout();
    // showExceptionDialog writes the formatted message to standard output, with "EXCEPTION: "
    // before it and a newline after.
    Exception(Format("Unable to load {0}", "levels/1.lua")).showExceptionDialog();
    EXPECT_EQ("EXCEPTION: Unable to load levels/1.lua\n", testing::internal::GetCapturedStdout());
}

TEST(Debug, PrintfIsSilent) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // With no capture set, printf text reaches neither output stream.
    Debug::printf("Loading materials...\n");
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

// Shared by every test that sets the capture, so each of them clears it first.
std::vector<std::string> g_captured;

void captureLine(const char* text) {
    g_captured.push_back(text);
}

TEST(Debug, CaptureReceivesEachFormattedTextUntilRemoved) {
    g_captured.clear();
    // setCapture returns the function it replaces, so nullptr here shows no earlier test left a
    // capture set.
    EXPECT_EQ(nullptr, Debug::setCapture(captureLine));
    std::string longName(3000, 'x');
    Debug::printf("Loading texture %s: %dx%d\n", "wood.png", 64, 32);
    // A 3000-byte text and an empty text both reach the capture whole, as the expected list below
    // shows.
    Debug::printf("%s", longName.c_str());
    Debug::printf("%s", "");
    EXPECT_EQ(captureLine, Debug::setCapture(nullptr));
    testing::internal::CaptureStdout();
    Debug::printf("after removal\n");
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ((std::vector<std::string>{"Loading texture wood.png: 64x32\n", longName, ""}), g_captured);
}

// Every exception made leaves a note with its message, whole however long.
TEST(Exception, CreationNoteHoldsTheWholeMessage) {
    g_captured.clear();
    Debug::setCapture(captureLine);
    const std::string path(300, 'p');
    // The capture is removed right after the construction, so the one captured line is the
    // creation note alone.
    Exception e(Format("Failed to open {0}", path.c_str()));
    Debug::setCapture(nullptr);
    EXPECT_EQ(std::vector<std::string>{"Created Throwable( \"Failed to open " + path + "\" )\n"}, g_captured);
}

// Notes stay with the capture; warnings also reach standard error, but only while shown.
TEST(Debug, WarningsReachStandardErrorOnlyWhileShown) {
    g_captured.clear();
    Debug::setCapture(captureLine);
    testing::internal::CaptureStderr();
    // Traced: "hidden 1" goes only to the capture, since warnings are not shown yet. The save
    // warning goes to both, and printf only to the capture. "Unable to load level." goes only to
    // standard error because the capture is gone, and "hidden 2" goes nowhere.
    Debug::warning("hidden %d\n", 1);
    Debug::showWarnings(true);
    Debug::warning("Failed to save %s, the old file stays\n", "settings.lua");
    Debug::printf("Loading materials...\n");
    Debug::setCapture(nullptr);
    Debug::warning("Unable to load level.\n");
    // Warnings are hidden again so later tests start from the default.
    Debug::showWarnings(false);
    Debug::warning("hidden %d\n", 2);
    EXPECT_EQ("Failed to save settings.lua, the old file stays\nUnable to load level.\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ((std::vector<std::string>{"hidden 1\n", "Failed to save settings.lua, the old file stays\n",
                                        "Loading materials...\n"}),
              g_captured);
}

TEST(Debug, StripSourceFilenameKeepsLastFolder) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"zo-core/source/lang/String", "lang/String"},
        {"a/b/c/file", "c/file"},
        {"dir/file", "dir/file"},
        {"/file", "/file"},
        {"file", "file"},
    };
    // The result keeps the last folder and the file name, so "a/b/c/file" gives "c/file". A path
    // with one separator or none, "/file" included, comes back whole.
    for (const auto& c : cases)
        EXPECT_STREQ(c.expected, Debug::stripSourceFilename(c.path)) << c.path;
}

} // namespace
