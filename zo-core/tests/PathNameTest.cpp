/*
 * Checks io::PathName, which joins a folder and a name or parses one path, turns backslashes into
 * slashes, folds "." and ".." components, and splits the result into drive, directory, base name
 * and suffix. The helpers turn each part into std::string so that one case compares all five at
 * once. message() returns the IOException text a join throws, or an empty string when the join
 * succeeds. The length tests trace a 500-byte buffer budget, and the last test checks how
 * guessFileFormat picks a format from the end of a name.
 */
#include <io/FileFormat.h>
#include <io/IOException.h>
#include <io/PathName.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Parts {
    std::string path, drive, directory, basename, suffix;
};

// Copies each part out through c_str(), so the result no longer depends on the PathName or its
// Strings.
Parts parts(const io::PathName& p) {
    return {p.toString().c_str(), p.drive().c_str(), p.directory().c_str(), p.basename().c_str(), p.suffix().c_str()};
}

void expectParts(const Parts& expected, const io::PathName& p, const std::string& what) {
    const Parts got = parts(p);
    EXPECT_EQ(expected.path, got.path) << what;
    EXPECT_EQ(expected.drive, got.drive) << what;
    EXPECT_EQ(expected.directory, got.directory) << what;
    EXPECT_EQ(expected.basename, got.basename) << what;
    EXPECT_EQ(expected.suffix, got.suffix) << what;
}

// The PathName is built only because its constructor is where the length checks throw.
std::string message(const std::string& folder, const std::string& name) {
    try {
        io::PathName p(lang::String(folder.c_str()), lang::String(name.c_str()));
    } catch (const io::IOException& e) {
        return e.getMessage().format().c_str();
    }
    return "";
}

} // namespace

TEST(PathNameTest, JoinsAndSplits) {
    struct Case {
        const char* folder;
        const char* name;
        Parts expected;
    } cases[] = {
        {"data\\images", "title.png", {"data/images/title.png", "", "data/images/", "title", ".png"}},
        {"/game/data/", "/levels/1.lua", {"/game/data/levels/1.lua", "", "/game/data/levels/", "1", ".lua"}},
        {"", "/abs/file", {"/abs/file", "", "/abs/", "file", ""}},
        {"data", "", {"data/", "", "data/", "", ""}},
        {"data", "\\x.txt", {"data/x.txt", "", "data/", "x", ".txt"}},
        {"", "", {"", "", "", "", ""}},
    };
    // Each case is built three ways, from Strings, from C strings and from two PathNames, and all
    // must give the same parts. Backslashes become slashes, exactly one separator joins folder and
    // name however many each side brings, and an empty folder keeps the name as given.
    for (const Case& c : cases) {
        expectParts(c.expected, io::PathName(lang::String(c.folder), lang::String(c.name)), c.name);
        expectParts(c.expected, io::PathName(c.folder, c.name), c.name);
        expectParts(c.expected, io::PathName(io::PathName(c.folder), io::PathName(c.name)), c.name);
    }
    // filename() is the base name followed by its suffix.
    EXPECT_EQ(lang::String("title.png"), io::PathName("data\\images", "title.png").filename());
}

TEST(PathNameTest, ParsesAndFoldsDots) {
    struct Case {
        const char* text;
        Parts expected;
    } cases[] = {
        {"a/./b/../c.txt", {"a/c.txt", "", "a/", "c", ".txt"}},
        {"../a/./b", {"../a/./b", "", "../a/./", "b", ""}},
        {"a/../../b", {"../b", "", "../", "b", ""}},
        {"/../c", {"c", "", "", "c", ""}},
        {"./b", {"b", "", "", "b", ""}},
        {"b/../c", {"c", "", "", "c", ""}},
        {"/a/b/../c", {"/a/c", "", "/a/", "c", ""}},
        {"a/..", {"a/..", "", "a/", ".", "."}},
        {"a/.", {"a/.", "", "a/", "", "."}},
        {"C:/x/y.tar.gz", {"C:/x/y.tar.gz", "C:", "/x/", "y.tar", ".gz"}},
        {"README", {"README", "", "", "README", ""}},
        {"dir/", {"dir/", "", "dir/", "", ""}},
        // Only whole "." and ".." components fold.
        {"name./x", {"name./x", "", "name./", "x", ""}},
        {"a/..x/b", {"a/..x/b", "", "a/..x/", "b", ""}},
        {"data/..x/y", {"data/..x/y", "", "data/..x/", "y", ""}},
        {"a/.../b", {"a/.../b", "", "a/.../", "b", ""}},
        {"..x/../b", {"b", "", "", "b", ""}},
    };
    // A "." component is removed, and a ".." is removed together with the component before it, so
    // "a/./b/../c.txt" becomes "a/c.txt". A ".." with nothing left to cancel stays, as when
    // "a/../../b" gives "../b", while "/../c" loses its root and gives "c". When the text starts
    // with a ".." component nothing folds, and a final "." or ".." is kept and split on its last
    // dot into base name and suffix.
    for (const Case& c : cases) {
        expectParts(c.expected, io::PathName(lang::String(c.text)), c.text);
        expectParts(c.expected, io::PathName(c.text), c.text);
    }
}

TEST(PathNameTest, Parent) {
    struct Case {
        const char* path;
        const char* parent;
    } cases[] = {{"a/b/c.png", "a/b"}, {"a/b/", "a"}, {"c.png", ""}, {"/x", ""}, {"", ""}};
    // parent() drops the last component together with the separator before it, so "a/b/" gives
    // "a", and "/x" gives "" rather than "/".
    for (const Case& c : cases)
        EXPECT_EQ(lang::String(c.parent), io::PathName(c.path).parent().toString()) << c.path;
    EXPECT_EQ(lang::String("b"), io::PathName("a/b/c.png").parent().basename());
}

TEST(PathNameTest, CopiesOwnTheirText) {
    auto original = std::make_unique<io::PathName>("C:/x/y.tar.gz");
    io::PathName copy(*original);
    io::PathName assigned;
    assigned = *original;
    // Destroying the original before the checks shows that each copy holds its own text.
    original.reset();
    expectParts({"C:/x/y.tar.gz", "C:", "/x/", "y.tar", ".gz"}, copy, "copy");
    expectParts({"C:/x/y.tar.gz", "C:", "/x/", "y.tar", ".gz"}, assigned, "assigned");
}

TEST(PathNameTest, LengthLimits) {
    const std::string f200(200, 'f');
    // A single 250-character path is refused with "Too long path name" before any buffer budget
    // applies. A 200 + 53 join, or a 250-character folder with an empty name, is refused the same
    // way, and the message names both parts.
    EXPECT_EQ("Too long path name: \"" + std::string(250, 'p') + "\"", [] {
        try {
            io::PathName p(lang::String(std::string(250, 'p').c_str()));
        } catch (const io::IOException& e) {
            return std::string(e.getMessage().format().c_str());
        }
        return std::string();
    }());
    EXPECT_EQ("Too long path name: \"" + f200 + "\" and \"" + std::string(53, 'n') + "\"", message(f200, std::string(53, 'n')));
    EXPECT_EQ("Too long path name: \"" + std::string(250, 'f') + "\" and \"\"", message(std::string(250, 'f'), ""));

    // The budget: 1 + (folder + name + 2) for the joined path, then length + 1
    // for the folder part ("f...f/") and the base name; 500 bytes in all.
    struct Case {
        int folder;
        int name;
        int overflow; // bytes the message shows; 0 when the path fits
    } cases[] = {{200, 52, 510}, {200, 51, 508}, {200, 48, 502}, {200, 47, 0}, {100, 20, 0}};
    // Worked budget for 200 + 52: 1 + 254 for the path, 201 + 1 for "f...f/" and 52 + 1 for the
    // base name, 510 in all; 200 + 47 comes to exactly 500 and fits.
    for (const Case& c : cases) {
        const std::string folder(c.folder, 'f');
        const std::string name(c.name, 'n');
        const std::string expected = c.overflow == 0 ? ""
                                                     : "Path name buffer overflow, " + std::to_string(c.overflow) +
                                                           " bytes. Initial path name was \"" + folder + "/" + name + "\".";
        EXPECT_EQ(expected, message(folder, name)) << c.folder << "+" << c.name;
    }
}

TEST(FileFormatTest, GuessesFromTheLastThreeLetters) {
    struct Case {
        const char* name;
        io::FileFormat format;
    } cases[] = {
        {"a.PNG", io::FILEFORMAT_PNG},   {"x.png", io::FILEFORMAT_PNG},      {"a.png ", io::FILEFORMAT_UNKNOWN},
        {".png", io::FILEFORMAT_UNKNOWN}, {"mybmp", io::FILEFORMAT_BMP},     {"t.tga", io::FILEFORMAT_TGA},
        {"t.jpg", io::FILEFORMAT_JPG},   {"t.dds", io::FILEFORMAT_DDS},      {"t.psd", io::FILEFORMAT_PSD},
        {"t.pcx", io::FILEFORMAT_PCX},   {"t.pnm", io::FILEFORMAT_PNM},      {"t.gif", io::FILEFORMAT_GIF},
        {"t.tif", io::FILEFORMAT_TIF},   {"t.NtX", io::FILEFORMAT_NTX},      {"t.pvr", io::FILEFORMAT_PVR},
        {"t.wav", io::FILEFORMAT_WAV},   {"t.mp3", io::FILEFORMAT_MP3},      {"t.hgr", io::FILEFORMAT_HGR},
        {"t.jpeg", io::FILEFORMAT_UNKNOWN}, {"", io::FILEFORMAT_UNKNOWN},    {"data/level.lua", io::FILEFORMAT_UNKNOWN},
    };
    // The match ignores case ("a.PNG", "t.NtX") and needs no dot ("mybmp"). A trailing space, a
    // bare ".png", the four-letter "jpeg" and a name ending in "lua" all give FILEFORMAT_UNKNOWN.
    for (const Case& c : cases)
        EXPECT_EQ(c.format, io::guessFileFormat(c.name)) << c.name;
    // These pin the enum values, so reordering FileFormat shows up here.
    EXPECT_EQ(0, io::FILEFORMAT_UNKNOWN);
    EXPECT_EQ(6, io::FILEFORMAT_PNG);
    EXPECT_EQ(15, io::FILEFORMAT_HGR);
}
