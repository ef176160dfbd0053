/*
 * Checks io::FileBundle, which maps file paths to a range of bytes inside a bundle file.
 * parseIndexText reads an index as a flat run of tokens, four per record: bundle name, file name,
 * offset and size. It prefixes the base to both names. parseIndex does the same from a file, and
 * generateBundle writes a bundle and its index from files matching a pattern. entries() flattens a
 * bundle into a map so whole contents compare in one check, and once installed with
 * BundleInstalled a bundle lets io::FileInputStream open an entry by path.
 */
#include "IoTestUtil.h"
#include "TempFolder.h"

#include <io/DataCorruptedException.h>
#include <io/FileBundle.h>
#include <io/FileInputStream.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include <sys/stat.h>
#include <unistd.h>

namespace {

typedef std::map<std::string, std::tuple<std::string, int, int>> Entries;

// Walks begin() to end() and records each key with its bundle path, offset and size.
Entries entries(const io::FileBundle& bundle) {
    Entries all;
    for (io::FileBundle::Iterator it = bundle.begin(); it != bundle.end(); ++it)
        all[it.key().c_str()] = std::make_tuple(it.value().bundle.c_str(), it.value().offset, it.value().size);
    return all;
}

// Parses text into a new bundle; returns the message of what it threw, or "".
std::string parse(io::FileBundle& bundle, const char* text, const char* base = "/game/data/") {
    try {
        bundle.parseIndexText(text, base);
    } catch (const io::DataCorruptedException& e) {
        return e.getMessage().format().c_str();
    }
    return "";
}

// What the index texts in ParsesRecords give under the default base: two entries in one bundle,
// the second starting where the first's 10 bytes end.
const Entries TWO = {{"/game/data/img/a.png", {"/game/data/data.bnd", 0, 10}}, {"/game/data/img/b.png", {"/game/data/data.bnd", 10, 20}}};

} // namespace

TEST(FileBundleTest, ParsesRecords) {
    const char* texts[] = {
        "data.bnd,img/a.png,0,10\ndata.bnd,img/b.png,10,20\n",
        "\n\ndata.bnd,img/a.png,0,10\n\n\ndata.bnd,,img/b.png,10,,20",
        "data.bnd,img/a.png,0,10\r\ndata.bnd,img/b.png,10,20\r\n",
        "data.bnd\nimg/a.png\n0\n10,data.bnd,img/b.png,\n10\n20",
        "data.bnd,img/b.png,99,99\ndata.bnd,img/a.png,0,10\ndata.bnd,img/b.png,10,20\n", // the later record wins
    };
    // Across the texts, blank lines and empty tokens between commas are skipped, and \r\n ends a
    // line like \n. Records may be split over lines or joined by commas, as only the token count
    // matters. The earlier 99,99 record for img/b.png is replaced by the later one.
    for (const char* text : texts) {
        io::FileBundle bundle;
        EXPECT_EQ("", parse(bundle, text)) << text;
        EXPECT_EQ(TWO, entries(bundle)) << text;
    }
}

TEST(FileBundleTest, TokensKeepSpacesAndNumbersReadLikeStrtol) {
    io::FileBundle bundle;
    // Spaces stay inside names, so " b.bnd" and "img/c d.png " keep theirs. Numbers take their
    // leading digits after any spaces: "x" gives 0, " 7z" gives 7 and "  12" gives 12.
    EXPECT_EQ("", parse(bundle, "data.bnd,img/a.png,x,10\n b.bnd,img/c d.png , 7z,  12\n"));
    EXPECT_EQ(Entries({{"/game/data/img/a.png", {"/game/data/data.bnd", 0, 10}},
                       {"/game/data/img/c d.png ", {"/game/data/ b.bnd", 7, 12}}}),
              entries(bundle));
    io::FileBundle limit;
    // 2147483647, the largest int, is still accepted as an offset.
    EXPECT_EQ("", parse(limit, "b,e,2147483647,0"));
    EXPECT_EQ(2147483647, limit.getOffset("/game/data/e"));
}

TEST(FileBundleTest, DamagedIndex) {
    struct Case {
        const char* text;
        int kept;
    } cases[] = {
        {"", 0},
        {",\n,,\n", 0},
        {"data.bnd,img/a.png,0", 0},
        {"data.bnd,img/a.png,0,10\ndata.bnd", 1},
        {"data.bnd,img/a.png,0,10\nb,c,-1,5", 1},
        {"b,c,5,-5", 0},
        {"b,c,2147483648,5", 0},
        {"b,c,5,99999999999999999999", 0},
    };
    // Each damaged text throws the same message, and kept counts the records stored before the
    // throw. A good first record survives a bad or unfinished second one. Empty text and text of
    // separators alone are refused, as are negative numbers and values past the int range.
    for (const Case& c : cases) {
        io::FileBundle bundle;
        EXPECT_EQ("FileBundle corrupted", parse(bundle, c.text)) << c.text;
        EXPECT_EQ(c.kept, static_cast<int>(entries(bundle).size())) << c.text;
    }
}

TEST(FileBundleTest, LookupsAreExact) {
    io::FileBundle bundle;
    parse(bundle, "data.bnd,img/a.png,0,10\ndata.bnd,img/b.png,10,20\n");
    EXPECT_TRUE(bundle.containsFile("/game/data/img/a.png"));
    EXPECT_EQ(lang::String("/game/data/data.bnd"), bundle.getBundle("/game/data/img/b.png"));
    EXPECT_EQ(10, bundle.getOffset("/game/data/img/b.png"));
    EXPECT_EQ(20, bundle.getSize("/game/data/img/b.png"));
    // Lookups match the stored key exactly: one path differs in case, the other lacks the base
    // prefix.
    EXPECT_FALSE(bundle.containsFile("/game/data/IMG/A.PNG"));
    EXPECT_FALSE(bundle.containsFile("img/a.png"));
    // A missing key throws from each of the three getters. The first catch makes an
    // io::IOException fail the test, so what is thrown is a plain lang::Exception.
    for (int getter = 0; getter < 3; ++getter) {
        try {
            if (getter == 0)
                bundle.getBundle("/game/data/IMG/A.PNG");
            else if (getter == 1)
                bundle.getOffset("missing");
            else
                bundle.getSize("");
            FAIL();
        } catch (const io::IOException&) {
            FAIL() << "a lookup failure is a lang::Exception";
        } catch (const lang::Exception& e) {
            EXPECT_EQ(lang::String("File not found in bundle"), e.getMessage().format());
        }
    }
    io::FileBundle::Iterator end = bundle.end();
    // end() equals a default-made Iterator, and so does an empty bundle's begin().
    EXPECT_TRUE(end == io::FileBundle::Iterator());
    EXPECT_TRUE(io::FileBundle().begin() == end);
}

TEST(FileBundleTest, ParsesIndexFilesAndServesEntries) {
    TempFolder folder;
    folder.write("data.bnd", "0123456789abcdefghij");
    const std::string index = folder.write("bundleIndex.idx", "data.bnd,img/a.png,0,10\ndata.bnd,img/b.png,10,7\n");
    io::FileBundle bundle;
    bundle.parseIndex(index.c_str(), folder.path().c_str());
    // With the bundle installed, opening the folder path of img/b.png reads the entry from offset
    // 10 of data.bnd. The read asks for 32 bytes and gets only the entry's 7.
    BundleInstalled installed(&bundle);
    io::FileInputStream in(folder.path("img/b.png").c_str());
    char buf[32];
    ASSERT_EQ(7, in.read(buf, sizeof(buf)));
    EXPECT_EQ("abcdefg", std::string(buf, 7));

    try {
        // A missing index file throws io::IOException naming the path.
        bundle.parseIndex(folder.path("none.idx").c_str(), folder.path().c_str());
        FAIL();
    } catch (const io::IOException& e) {
        EXPECT_EQ("Failed to open " + folder.path("none.idx"), e.getMessage().format().c_str());
    }
}

// An index over 16 KiB (grown sparse, up to past what an int counts) is refused unread, naming the
// file and the bound; one of 16 KiB, its record padded with zero bytes, is read.
TEST(FileBundleTest, AnIndexOverItsBoundIsRefusedUnread) {
    TempFolder folder;
    const std::string index = folder.path("bundleIndex.idx");
    const long long sizes[] = {16384, 16385, (1LL << 31) - 1, 3LL << 30};
    for (const long long size : sizes) {
        folder.write("bundleIndex.idx", "data.bnd,img/a.png,0,10\n");
        // truncate grows the file with zero bytes, so each size is a file of that length holding
        // one record followed by zeros.
        ASSERT_EQ(0, truncate(index.c_str(), size));
        io::FileBundle bundle;
        const std::string refused = thrownMessage([&] { bundle.parseIndex(index.c_str(), "/game/data/"); });
        if (size == 16384) {
            // At exactly 16384 bytes the index is read, and the zero padding adds no entries.
            EXPECT_EQ("(nothing thrown)", refused);
            EXPECT_EQ(Entries({{"/game/data/img/a.png", {"/game/data/data.bnd", 0, 10}}}), entries(bundle));
        } else {
            // Each larger size, up to 3 GiB, is refused with the same message.
            EXPECT_EQ("Failed to open " + index + ": too large, over 16384 bytes", refused) << size;
        }
    }
}

TEST(FileBundleTest, GeneratesBundleAndIndex) {
    // With "*" the search also meets the temporary files that the index and the bundle are being written to.
    for (const char* pattern : {"data/*.txt", "data/*"}) {
        TempFolder folder;
        folder.write("data/a.txt", "aaa");
        folder.write("data/b.txt", "bbbbb");
        folder.write("data/sub/c.txt", "cc");
        folder.write("data/sub/skip.txt", "excluded by name");
        // open.txt is made writable by others and pipe.txt is a FIFO; neither appears in the index
        // checked below.
        chmod(folder.write("data/open.txt", "others can write").c_str(), 0666);
        ASSERT_EQ(0, mkfifo(folder.path("data/pipe.txt").c_str(), 0644));
        // An earlier index and bundle in the searched folder are never packed.
        folder.write("data/bundleIndex.idx", "old index");
        folder.write("data/DATA.BND", "old bundle");

        const std::string prefix = folder.path("data/");
        lang::Array<lang::String> excludes;
        // The exclude is written in capitals, yet sub/skip.txt is left out, so this match ignores
        // case.
        excludes.add("SUB/SKIP");
        io::FileBundle::generateBundle(folder.path("data/bundleIndex.idx").c_str(), folder.path("data/data.bnd").c_str(),
                                       folder.path(pattern).c_str(), prefix.c_str(), excludes);

        // Offsets run on from each packed file: a.txt at 0 for 3 bytes, b.txt at 3 for 5,
        // sub/c.txt at 8 for 2. Names are relative to the prefix, and the bundle name is written
        // without it.
        EXPECT_EQ("data.bnd,a.txt,0,3\ndata.bnd,b.txt,3,5\ndata.bnd,sub/c.txt,8,2\n",
                  TempFolder::read(folder.path("data/bundleIndex.idx")))
            << pattern;
        EXPECT_EQ("aaabbbbbcc", TempFolder::read(folder.path("data/data.bnd"))) << pattern;

        io::FileBundle bundle;
        // Parsing the generated index with the same prefix gives back full paths for each packed
        // file.
        bundle.parseIndex(folder.path("data/bundleIndex.idx").c_str(), prefix.c_str());
        EXPECT_EQ(Entries({{prefix + "a.txt", {prefix + "data.bnd", 0, 3}},
                           {prefix + "b.txt", {prefix + "data.bnd", 3, 5}},
                           {prefix + "sub/c.txt", {prefix + "data.bnd", 8, 2}}}),
                  entries(bundle))
            << pattern;
    }
}
