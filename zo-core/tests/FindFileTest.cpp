/*
 * Tests io::FindFile, a cursor over the paths that match a wildcard pattern. You build it with a
 * pattern and flags, read data() while more() is true, and call next() to move on. Each test
 * builds a tree in a TempFolder and compares the relative paths and attribute values found against
 * fixed lists. The tests cover empty results, flags, visiting order, record fields, symlinks and
 * overlong paths, and check isFileExist alongside as the yes/no form of a search.
 */
#include "TempFolder.h"

#include <io/FindFile.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

typedef std::vector<std::pair<std::string, int>> Found;

// Paths relative to the folder, with their attributes, in search order.
Found search(const TempFolder& folder, const std::string& pattern, int flags) {
    Found found;
    for (io::FindFile find(folder.path(pattern).c_str(), flags); find.more(); find.next()) {
        const std::string path = find.data().path.toString().c_str();
        found.emplace_back(path.substr(folder.path().size() + 1), find.data().attributes);
    }
    return found;
}

} // namespace

TEST(FindFileTest, NothingMatches) {
    TempFolder folder;
    io::FindFile find(folder.path("*.png").c_str(), 1);
    EXPECT_FALSE(find.more());
    // Calling next() past the end is allowed, and more() stays false.
    find.next();
    EXPECT_FALSE(find.more());
    EXPECT_FALSE(io::FindFile::isFileExist(folder.path("nothing/*.png").c_str(), 0));
}

TEST(FindFileTest, FoldersKeepTheirMarkOnlyWithoutSubfolders) {
    TempFolder folder;
    folder.write("data/a.png", "a");
    folder.write("data/b.png", "bb");
    folder.write("data/c.png/inner.png", "c");
    folder.write("data/c.png/x.txt", "x");
    // With flags 0 the folder c.png matches *.png itself, is listed with a trailing slash and is
    // not entered; with flag 1 it loses the slash and its matching content follows it.
    EXPECT_EQ(Found({{"data/a.png", 1}, {"data/b.png", 1}, {"data/c.png/", 8}}), search(folder, "data/*.png", 0));
    EXPECT_EQ(Found({{"data/a.png", 1}, {"data/b.png", 1}, {"data/c.png", 8}, {"data/c.png/inner.png", 1}}),
              search(folder, "data/*.png", 1));
    EXPECT_EQ(search(folder, "data/*.png", 1), search(folder, "data/*.png", 3));
    // x.txt lies only in the subfolder, so it is found only when flag 1 lets the search descend.
    EXPECT_TRUE(io::FindFile::isFileExist(folder.path("data/*.txt").c_str(), 1));
    EXPECT_FALSE(io::FindFile::isFileExist(folder.path("data/*.txt").c_str(), 0));
}

TEST(FindFileTest, TreeOrder) {
    TempFolder folder;
    for (const char* f : {"D/f.txt", "D/A/f.txt", "D/A/A1/f.txt", "D/A/A2/f.txt", "D/B/f.txt", "D/B/B1/f.txt"})
        folder.write(f, f);
    // The expected order puts the top folder's match first, then the matches two levels down (B1,
    // A2, A1), then those one level down (B, A), each group in reverse name order.
    EXPECT_EQ(Found({{"D/f.txt", 1}, {"D/B/B1/f.txt", 1}, {"D/A/A2/f.txt", 1}, {"D/A/A1/f.txt", 1}, {"D/B/f.txt", 1}, {"D/A/f.txt", 1}}),
              search(folder, "D/*.txt", 1));
}

TEST(FindFileTest, RecordFields) {
    TempFolder folder;
    const std::string file = folder.write("d/file.bin", std::string(1234, 'z'));
    // chmod sets fixed modes, so the attribute values checked below do not depend on the umask.
    chmod(file.c_str(), 0666);
    const utimbuf times = {1234567890, 1234567890};
    utime(file.c_str(), &times);
    chmod(folder.write("d/sub/x", "").c_str(), 0644);
    chmod(folder.path("d/sub").c_str(), 0777);
    // The link targets d/gone, which is never created, so it dangles.
    ASSERT_EQ(0, symlink(folder.path("d/gone").c_str(), folder.path("d/dangling").c_str()));

    io::FindFile find(folder.path("d/file.bin").c_str(), 0);
    ASSERT_TRUE(find.more());
    EXPECT_EQ(5, find.data().attributes);
    EXPECT_EQ(1234567890, find.data().time);
    EXPECT_EQ(1234, find.data().size);
    EXPECT_EQ(lang::String("file.bin"), find.data().path.filename());
    find.next();
    EXPECT_FALSE(find.more());
    find.next();
    EXPECT_FALSE(find.more());

    EXPECT_EQ(Found({{"d/dangling", 0}, {"d/file.bin", 5}, {"d/sub/", 12}}), search(folder, "d/*", 0));
    io::FindFile dangling(folder.path("d/dangling").c_str(), 0);
    ASSERT_TRUE(dangling.more());
    // A link with a missing target still yields a record, with zero time and size.
    EXPECT_EQ(0, dangling.data().time);
    EXPECT_EQ(0, dangling.data().size);
}

TEST(FindFileTest, LinkCyclesEndAndOtherLinksAreFollowed) {
    TempFolder folder;
    folder.write("D/f.txt", "");
    folder.write("D/A/f.txt", "");
    folder.write("X/f.txt", "");
    ASSERT_EQ(0, symlink(folder.path("D").c_str(), folder.path("D/A/loop").c_str()));
    ASSERT_EQ(0, symlink(folder.path("X").c_str(), folder.path("D/A/x").c_str()));
    // The link loop leads back to D, yet nothing under D/A/loop is reported, while the file behind
    // the link x is listed under x's name.
    EXPECT_EQ(Found({{"D/f.txt", 1}, {"D/A/x/f.txt", 1}, {"D/A/f.txt", 1}}), search(folder, "D/*.txt", 1));
}

TEST(FindFileTest, TooLongPatternsMatchNothing) {
    TempFolder folder;
    const std::string a(100, 'a');
    const std::string b(150, 'b');
    folder.write(a + "/near.txt", "");
    folder.write(a + "/" + b + "/far.txt", "");
    // far.txt sits at least 259 characters below the temp folder and is left out without an error,
    // while near.txt is still found.
    EXPECT_EQ(Found({{a + "/near.txt", 1}}), search(folder, a + "/*.txt", 1));
}
