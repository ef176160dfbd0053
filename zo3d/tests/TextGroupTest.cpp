// Localized text sets with and without the magic, their groups, and the placeholder formatter.
#include "../../zo-core/tests/TempFolder.h"
#include "ChunkBuilder.h"
#include "TreePath.h"

#include <game/TextFormatter.h>
#include <game/TextGroupSet.h>
#include <io/IOException.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using zotest::ChunkBuilder;

namespace {

// Reads the named hex fixture from the test data's chunk folder and turns it into file bytes
// through ChunkBuilder::hexFile.
std::string fixture(const char* name) {
    return ChunkBuilder::hexFile(zotest::treePath(ZO_TEST_DATA_DIR) + "/chunk/" + name);
}

// A null group gives "(null)", so a locale that got no group compares as a string instead of
// crashing. An id the group lacks reads as the id itself (see UnknownIdsReadAsThemselvesAndStay).
std::string text(game::TextGroup* group, const char* id) {
    return group ? group->get(id).c_str() : "(null)";
}

/** A TEXT file of the given sub-chunks, after the header and version. */
std::string textFile(const std::function<void(ChunkBuilder&)>& subChunks) {
    // The TEXT chunk carries version 1 as an i16. The callback appends its own finished
    // sub-chunks, and the final end() closes TEXT.
    ChunkBuilder b;
    b.header().chunk("TEXT").i16(1);
    subChunks(b);
    return b.end().bytes();
}

void ldat(ChunkBuilder& b) {
    // The locale count is an i16. The order en_EN, de_DE is the order in which TXGP chunks are
    // matched to locales.
    b.chunk("LDAT").i16(2).utf("en_EN").utf("de_DE").end();
}

/** The message of what call throws, "-" when it does not. */
std::string thrown(const std::function<void()>& call) {
    // The io catch is listed first so that an io::IOException keeps its "io: " prefix even if it
    // is also a lang::Exception. The expected strings below depend on that prefix.
    try {
        call();
        return "-";
    } catch (const io::IOException& e) {
        return std::string("io: ") + e.getMessage().format().c_str();
    } catch (const lang::Exception& e) {
        return e.getMessage().format().c_str();
    }
}

} // namespace

TEST(TextGroup, LocalesMapToTheirTxgpWithAndWithoutTheMagic) {
    TempFolder t;
    // The same expectations hold for the fixture with the magic header and for the headerless one.
    for (const char* name : {"text_v1.hex", "text_headerless.hex"}) {
        // t.write puts the bytes into a temporary file, and the set reads from that file's path.
        game::TextGroupSet set(t.write("texts.zo3d", fixture(name)).c_str());
        // loadLocaleCodes runs before any load or get, which depend on the locale list it reads.
        set.loadLocaleCodes();
        ASSERT_EQ(2, set.getLocales().size()) << name;
        EXPECT_EQ("en_EN", std::string(set.getLocales()[0].c_str()));
        EXPECT_EQ("de_DE", std::string(set.getLocales()[1].c_str()));
        EXPECT_EQ("Hallo", text(set.loadTextGroup("de_DE"), "hi")) << name;
        EXPECT_EQ("Hello", text(set.loadTextGroup("en_EN"), "hi")) << name;
        // getTextGroup returns the group that loadTextGroup loaded two lines above; it does not
        // read the file again.
        EXPECT_EQ("Hallo", text(set.getTextGroup("de_DE"), "hi"));
    }
    // This constructor takes a file name and the bytes in memory. The name appears only in error
    // messages.
    game::TextGroupSet set("mem.zo3d", fixture("text_v1.hex"));
    set.loadLocaleCodes();
    // "ALL" loads every listed locale, so de_DE is available to getTextGroup afterwards without a
    // load of its own.
    EXPECT_EQ("Bye", text(set.loadTextGroup("ALL"), "bye"));
    EXPECT_EQ("Tschuess", text(set.getTextGroup("de_DE"), "bye"));
}

TEST(TextGroup, SubChunkOrderDecidesWhatLoads) {
    struct Case {
        const char* what;
        std::function<void(ChunkBuilder&)> subChunks;
        const char* en;
        const char* de;
    };
    // The name in the message is the one given to the constructor.
    const char* missing = "io: Missing LIDS chunk before TXGP chunk in file mem.zo3d";
    const Case cases[] = {
        {"TXGP before LIDS",
         [](ChunkBuilder& b) {
             // A TXGP before any LIDS fails both locales, even though a LIDS and a second TXGP
             // follow it.
             ldat(b);
             b.chunk("TXGP").utf("x").end().chunk("LIDS").i16(1).utf("hi").end().chunk("TXGP").utf("y").end();
         },
         missing, missing},
        {"an empty LIDS",
         [](ChunkBuilder& b) {
             ldat(b);
             // A LIDS chunk with a count of 0 counts as missing.
             b.chunk("LIDS").i16(0).end().chunk("TXGP").end();
         },
         missing, missing},
        {"fewer TXGP than locales",
         [](ChunkBuilder& b) {
             ldat(b);
             // The unknown XTRA chunk is passed over. The one TXGP goes to en_EN, the first
             // locale, and de_DE gets a null group.
             b.chunk("LIDS").i16(1).utf("hi").end().chunk("XTRA").i32(7).end().chunk("TXGP").utf("Hi").end();
         },
         "Hi", "(null)"},
        {"a later LIDS and LDAT",
         [](ChunkBuilder& b) {
             // The later LDAT replaces fr_FR with en_EN and de_DE, and the later LIDS replaces
             // "no". If "no" were kept, "hi" would read back as "hi" itself rather than "Hi" or
             // "Servus".
             b.chunk("LDAT").i16(1).utf("fr_FR").end();
             ldat(b);
             b.chunk("LIDS").i16(1).utf("no").end().chunk("LIDS").i16(1).utf("hi").end();
             b.chunk("TXGP").utf("Hi").end().chunk("TXGP").utf("Servus").end();
         },
         "Hi", "Servus"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh set, so no groups carry over from the previous case.
        game::TextGroupSet set("mem.zo3d", textFile(c.subChunks));
        set.loadLocaleCodes();
        ASSERT_EQ(2, set.getLocales().size()) << c.what;
        std::string got[2];
        const char* locales[] = {"en_EN", "de_DE"};
        for (int i = 0; i < 2; ++i) {
            // An error replaces the text, so a throw and a null group are both compared against
            // the same expected column.
            const std::string error = thrown([&] { got[i] = text(set.loadTextGroup(locales[i]), "hi"); });
            if (error != "-")
                got[i] = error;
        }
        EXPECT_EQ(c.en, got[0]) << c.what;
        EXPECT_EQ(c.de, got[1]) << c.what;
    }
}

TEST(TextGroup, LoadGetAndReleaseReportWhatIsMissing) {
    game::TextGroupSet set("mem.zo3d", fixture("text_v1.hex"));
    set.loadLocaleCodes();
    // fr_FR is not listed in the file. en_EN below is listed but not loaded yet, which gives a
    // different message.
    EXPECT_EQ("Trying to load TextGroup for language not present in data file. Language: \"fr_FR\"",
              thrown([&] { set.loadTextGroup("fr_FR"); }));
    EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"en_EN\"",
              thrown([&] { set.getTextGroup("en_EN"); }));
    EXPECT_EQ("Trying to get TextGroup for language not present in data file. Language: \"fr_FR\"",
              thrown([&] { set.getTextGroup("fr_FR"); }));
    EXPECT_EQ("Trying to release TextGroup for language not present in data file. Language: \"fr_FR\"",
              thrown([&] { set.releaseTextGroup("fr_FR"); }));
    // Releasing a locale that is listed but not loaded does not throw.
    EXPECT_EQ("-", thrown([&] { set.releaseTextGroup("de_DE"); }));

    set.loadTextGroup("ALL");
    // Releasing one locale after "ALL" leaves the other locale loaded.
    set.releaseTextGroup("en_EN");
    EXPECT_EQ("Hallo", text(set.getTextGroup("de_DE"), "hi"));
    EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"en_EN\"",
              thrown([&] { set.getTextGroup("en_EN"); }));
    set.loadTextGroup("ALL");
    // Releasing "ALL" unloads every locale.
    set.releaseTextGroup("ALL");
    for (const char* locale : {"en_EN", "de_DE"})
        EXPECT_EQ(std::string("Trying to get TextGroup for language which is not loaded. Language: \"") + locale + "\"",
                  thrown([&] { set.getTextGroup(locale); }));

    game::TextGroupSet none("mem.zo3d", textFile([](ChunkBuilder&) {}));
    none.loadLocaleCodes();
    // A file with no sub-chunks lists no locales, and "ALL" then returns nullptr instead of
    // throwing.
    EXPECT_EQ(nullptr, none.loadTextGroup("ALL"));
}

TEST(TextGroup, BadFilesFailAndKeepTheLoadedGroups) {
    const std::string pin = fixture("text_headerless.hex");
    std::string negativeL = pin, negativeD = pin;
    // With byte 1 set to 0xff, the locale list still reads as two entries, but loading en_EN fails
    // (see shifted below).
    negativeL[1] = '\xff';
    negativeD[30] = '\xff'; // de_DE's entry
    game::TextGroupSet set("mem.zo3d", negativeD);
    set.loadLocaleCodes();
    // en_EN loads before de_DE's damaged entry is reached. The failed de_DE load leaves en_EN's
    // group in place.
    EXPECT_EQ("Hello", text(set.loadTextGroup("en_EN"), "hi"));
    EXPECT_EQ("io: Malformed ZO3D file: mem.zo3d", thrown([&] { set.loadTextGroup("de_DE"); }));
    EXPECT_EQ("Hello", text(set.getTextGroup("en_EN"), "hi"));

    game::TextGroupSet shifted("mem.zo3d", negativeL);
    shifted.loadLocaleCodes();
    EXPECT_EQ(2, shifted.getLocales().size());
    EXPECT_EQ("io: Malformed ZO3D file: mem.zo3d", thrown([&] { shifted.loadTextGroup("en_EN"); }));

    std::string fewLocales = pin;
    fewLocales[5] = '\xfe'; // a negative locale count lists none
    game::TextGroupSet none("mem.zo3d", fewLocales);
    none.loadLocaleCodes();
    EXPECT_EQ(0, none.getLocales().size());

    // A header built with -5 still lets the LDAT inside be read, which gives one locale.
    const std::string size = ChunkBuilder().header(-5).chunk("TEXT").i16(1).chunk("LDAT").i16(1).utf("xx").end().end().bytes();
    game::TextGroupSet signedSize("mem.zo3d", size);
    signedSize.loadLocaleCodes();
    EXPECT_EQ(1, signedSize.getLocales().size());
}

// "ALL" stands for every listed locale, so a list naming it is damaged.
TEST(TextGroup, ALocaleListNamingAllIsRefused) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"headerless, alone", ChunkBuilder().raw(std::string(5, '\0')).raw("\x01").utf("ALL").bytes()},
        {"headerless, second", ChunkBuilder().raw(std::string(5, '\0')).raw("\x02").utf("en_EN").utf("ALL").bytes()},
        {"LDAT", textFile([](ChunkBuilder& b) { b.chunk("LDAT").i16(2).utf("ALL").utf("de_DE").end(); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game::TextGroupSet set("mem.zo3d", c.bytes);
        // Refusing the list leaves the set with no locales, so loading "ALL" afterwards yields
        // nullptr.
        EXPECT_EQ("io: Malformed ZO3D file: mem.zo3d", thrown([&] { set.loadLocaleCodes(); }));
        EXPECT_EQ(0, set.getLocales().size());
        EXPECT_EQ(nullptr, set.loadTextGroup("ALL"));
    }
}

// Whatever the ids are, the locale list of a headerless file ends its reading.
TEST(TextGroup, HeaderlessLocalesDoNotDependOnTheIds) {
    const struct {
        const char* what;
        std::vector<std::string> locales, ids;
    } cases[] = {
        {"non-ASCII first id", {"en_EN", "de_DE"}, {"\xc3\xbc", "b"}},
        {"empty first id", {"en_EN", "de_DE"}, {""}},
        {"no ids", {"en_EN"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Locale k's text of an id is k '+' signs and the id.
        const int n = static_cast<int>(c.locales.size());
        // The headerless layout is a zero byte, the i32 size of the locale block, and the block
        // itself (a count byte and the names). Then come the i16 id count, the ids, one i32 offset
        // per locale, and finally the texts.
        ChunkBuilder localeBlock, head, texts;
        localeBlock.raw(std::string(1, static_cast<char>(n)));
        for (const std::string& locale : c.locales)
            localeBlock.utf(locale);
        head.raw(std::string(1, '\0')).i32(static_cast<int>(localeBlock.bytes().size())).raw(localeBlock.bytes());
        head.i16(static_cast<int>(c.ids.size()));
        for (const std::string& id : c.ids)
            head.utf(id);
        for (int k = 0; k < n; ++k) {
            // Each offset counts from the end of its own field. It skips the n-1-k offset fields
            // that follow and the texts already written. For example, with n = 2, locale 0's
            // offset is 4 and locale 1's is the size of locale 0's texts.
            head.i32(4 * (n - 1 - k) + static_cast<int>(texts.bytes().size()));
            for (const std::string& id : c.ids)
                texts.utf(std::string(k, '+') + id);
        }
        game::TextGroupSet set("mem.zo3d", head.raw(texts.bytes()).bytes());
        EXPECT_EQ("-", thrown([&] { set.loadLocaleCodes(); }));
        EXPECT_EQ(n, set.getLocales().size());
        // A wrong locale count skips the rest of the case, so getLocales()[n - 1] is never indexed
        // out of range.
        if (set.getLocales().size() != n)
            continue;
        EXPECT_EQ(c.locales[n - 1], std::string(set.getLocales()[n - 1].c_str()));
        // The last locale is loaded because its texts come last, behind every other locale's
        // offset and texts.
        game::TextGroup* group = set.loadTextGroup(c.locales[n - 1].c_str());
        EXPECT_NE(nullptr, group);
        if (!group)
            continue;
        lang::Array<lang::String> ids;
        group->getIDs(ids);
        EXPECT_EQ(static_cast<int>(c.ids.size()), ids.size());
        for (const std::string& id : c.ids)
            EXPECT_EQ(std::string(n - 1, '+') + id, text(group, id.c_str()));
    }
}

TEST(TextGroup, UnknownIdsReadAsThemselvesAndStay) {
    game::TextGroup group;
    group.put("a", "A");
    // get adds the unknown id to the group, which is why getIDs now lists two ids.
    EXPECT_EQ("missing", std::string(group.get("missing").c_str()));
    lang::Array<lang::String> ids;
    group.getIDs(ids);
    EXPECT_EQ(2, ids.size());
    EXPECT_TRUE(ids.indexOf("missing") >= 0 && ids.indexOf("a") >= 0);

    game::TextFormatter formatter;
    // getFormatted returns an empty string for an absent id, and the id count stays at 2.
    EXPECT_EQ("", std::string(group.getFormatted("absent", formatter).c_str()));
    group.getIDs(ids);
    EXPECT_EQ(2, ids.size());
}

TEST(TextFormatter, PlaceholdersTakeValuesOrTexts) {
    game::TextGroup group;
    group.put("score", "Score: %S points");
    group.put("name", "Red");
    struct Case {
        const char* text;
        const char* placeholder;
        const char* value;
        bool isId;
        bool withGroup;
        const char* expected;
    };
    const Case cases[] = {
        {"Score %S", "%S", "100", false, true, "Score 100"},
        {"%S and %S", "%S", "name", true, true, "Red and Red"},
        {"%S and %S", "%S", "name", true, false, "name and name"},
        {"x%Sy", "%S", "a%Sb", false, true, "xa%Sby"},
        {"%S%S", "%S", "%S%S", false, true, "%S%S%S%S"},
        {"none", "%S", "1", false, true, "none"},
        {"abc", "", "1", false, true, "abc"},
    };
    for (const Case& c : cases) {
        game::TextFormatter f;
        // The second addPair for the same placeholder replaces "old", which never appears in any
        // expected result.
        f.addPair(c.placeholder, "old", false);
        f.addPair(c.placeholder, c.value, c.isId);
        // When isId is true, the value is looked up as an id in the group, so "name" becomes
        // "Red"; without a group it stays literal. Replaced text is not scanned again, so "%S%S"
        // filled with "%S%S" gives four "%S". An empty placeholder leaves the text unchanged.
        EXPECT_EQ(c.expected, std::string(f.format(c.text, c.withGroup ? &group : nullptr).c_str())) << c.text;
    }
    game::TextFormatter f;
    f.addPair("%S", "7", false);
    // "%N" does not occur in "score", so it has no effect on the result.
    f.addPair("%N", "name", true);
    EXPECT_EQ("Score: 7 points", std::string(group.getFormatted("score", f).c_str()));
    f.removePair("%S");
    // Once the "%S" pair is removed, the placeholder is left in the text as written.
    EXPECT_EQ("Score: %S points", std::string(group.getFormatted("score", f).c_str()));
}
