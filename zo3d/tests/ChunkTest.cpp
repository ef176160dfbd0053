// Sheet files through the shared chunk walker: framing, versions, sizes,
// strings, image references and the hand-typed fixtures.
#include "../../zo-core/tests/TempFolder.h"
#include "ChunkBuilder.h"
#include "ImageContext.h"
#include "TreePath.h"

#include <game/ChunkFile.h>
#include <game/SpriteSheet.h>
#include <io/IOException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using zotest::ChunkBuilder;

namespace {

// Kept in folders so images resolve beside the sheet and the full path can be cut out of messages.
const char* const SHEET = "data/images/ui.zo3d";

/** The sheet's sprites as sorted "name x y w h px py" lines. */
std::string spritesOf(const game::SpriteSheet& sheet) {
    std::vector<std::string> lines;
    for (auto it = sheet.getSprites().begin(); it != sheet.getSprites().end(); ++it) {
        const game::Sprite* s = it.value();
        lines.push_back(std::string(it.key().c_str()) + " " + std::to_string(s->getPositionInSheetX()) + " " +
                        std::to_string(s->getPositionInSheetY()) + " " + std::to_string(s->getWidth()) + " " +
                        std::to_string(s->getHeight()) + " " + std::to_string(s->getPivotX()) + " " +
                        std::to_string(s->getPivotY()));
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& l : lines)
        all += l + ";";
    return all;
}

/** Loads bytes as the file SHEET in a fresh folder: the sprites, or "error: " and the message. */
std::string load(const std::string& bytes) {
    TempFolder t;
    t.write(SHEET, bytes);
    ImageContext ctx;
    // ui.png is never written into the folder; the sheets load with these fixed image sizes.
    ctx.defaults().fixedWidth = 100;
    ctx.defaults().fixedHeight = 30;
    const std::string path = t.path(SHEET);
    try {
        const game::SpriteSheet sheet(&ctx, path.c_str());
        return spritesOf(sheet);
    } catch (const lang::Exception& e) {
        std::string message = e.getMessage().format().c_str();
        // Only the first occurrence of the temp path becomes PATH, so expected messages do not
        // depend on the folder.
        const size_t at = message.find(path);
        if (at != std::string::npos)
            message.replace(at, path.size(), "PATH");
        return "error: " + message;
    }
}

/** A version-1 SPRT chunk with one sprite. */
ChunkBuilder& spriteChunk(ChunkBuilder& b, const std::string& name, int x) {
    // Version 1, image ui.png, one sprite: name, x, then y 2, width 3, height 4, pivot 5 and 6, so
    // sprite "a" at x 1 lists as "a 1 2 3 4 5 6;".
    return b.chunk("SPRT").i16(1).sprites("ui.png", 1).sprite(name, x, 2, 3, 4, 5, 6).end();
}

/** A hand-typed fixture of the chunk data folder. */
std::string hexFixture(const std::string& name) {
    return ChunkBuilder::hexFile(zotest::treePath(ZO_TEST_DATA_DIR) + "/chunk/" + name);
}

// Rewrites the four bytes at offset 4, most significant first, as the file's length less 8 plus
// delta; delta 1 claims one byte more than the file holds.
std::string withSize(ChunkBuilder& b, int delta) {
    std::string bytes = b.bytes();
    const int size = static_cast<int>(bytes.size()) - 8 + delta;
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<char>(static_cast<unsigned>(size) >> (24 - 8 * i));
    return bytes;
}

} // namespace

TEST(Chunk, FramingVersionsAndSizes) {
    const std::string big(300, 'x');
    ChunkBuilder twoChunks;
    spriteChunk(spriteChunk(twoChunks.header(), "a", 1), "b", 7);
    struct Case {
        const char* what;
        std::string bytes;
        const char* expected;
    };
    // Unknown chunks and SPRT version 2 are skipped; a header size too small still loads
    // everything, one too large or as large as 0x7fffffff is refused; chunk lengths past the end
    // are tolerated, but a negative length or a version-2 length of 1 is refused; a version-1
    // chunk's length is not used.
    const Case cases[] = {
        {"header and an unknown chunk", ChunkBuilder().header().chunk("FONT").i16(1).raw("xyz").end().bytes(), ""},
        {"only the header", ChunkBuilder().header().bytes(), ""},
        {"version 2, then version 1",
         spriteChunk(ChunkBuilder().header().chunk("SPRT").i16(2).sprites("old.png", 1).sprite("old", 0, 0, 1, 1, 0, 0)
                         .end(), "new", 9).bytes(),
         "new 9 2 3 4 5 6;"},
        {"an unknown chunk between", spriteChunk(spriteChunk(ChunkBuilder().header(), "a", 1).chunk(0x41424344)
                                                     .raw("junk").end(), "b", 7).bytes(),
         "a 1 2 3 4 5 6;b 7 2 3 4 5 6;"},
        {"size one too large", withSize(twoChunks, 1), "error: Malformed ZO3D file: PATH"},
        {"size ten too small", withSize(twoChunks, -10), "a 1 2 3 4 5 6;b 7 2 3 4 5 6;"},
        {"size -1", ChunkBuilder().header(-1).bytes(), "error: Malformed ZO3D file: PATH"},
        {"size 0x7fffffff", ChunkBuilder().header(0x7fffffff).bytes(), "error: Malformed ZO3D file: PATH"},
        {"a length past the end", spriteChunk(ChunkBuilder().header(), "a", 1).chunk("XTRA").raw("ab").end(1000)
                                      .bytes(),
         "a 1 2 3 4 5 6;"},
        {"a version-2 length past the end",
         spriteChunk(ChunkBuilder().header(), "a", 1).chunk("SPRT").i16(2).raw(big).end(100000).bytes(),
         "a 1 2 3 4 5 6;"},
        {"a negative length", spriteChunk(ChunkBuilder().header(), "a", 1).chunk("XTRA").raw("ab").end(-8).bytes(),
         "error: Malformed ZO3D file: PATH"},
        {"version 2 with length 1", ChunkBuilder().header().chunk("SPRT").i16(2).end(1).raw("abcdefgh").bytes(),
         "error: Malformed ZO3D file: PATH"},
        {"version 2 with length 2", spriteChunk(ChunkBuilder().header().chunk("SPRT").i16(2).end(2), "a", 1).bytes(),
         "a 1 2 3 4 5 6;"},
        {"the length of a version-1 chunk is not used",
         spriteChunk(ChunkBuilder().header().chunk("SPRT").i16(1).sprites("ui.png", 1).sprite("a", 1, 2, 3, 4, 5, 6)
                         .end(3), "b", 7).bytes(),
         "a 1 2 3 4 5 6;b 7 2 3 4 5 6;"},
        {"a negative count",
         spriteChunk(ChunkBuilder().header().chunk("SPRT").i16(1).sprites("ui.png", -2).end(), "b", 7).bytes(),
         "b 7 2 3 4 5 6;"},
        {"a duplicate name", ChunkBuilder().header().chunk("SPRT").i16(1).sprites("ui.png", 2)
                                 .sprite("a", 1, 1, 1, 1, 1, 1).sprite("a", 2, 2, 2, 2, 2, 2).end().bytes(),
         "a 2 2 2 2 2 2;"},
        {"values are int16", ChunkBuilder().header().chunk("SPRT").i16(1).sprites("ui.png", 1)
                                 .sprite("a", -1, -32768, 32767, 0, -2, 65535).end().bytes(),
         "a -1 -32768 32767 0 -2 -1;"},
        {"a cut record", ChunkBuilder().header().chunk("SPRT").i16(1).sprites("ui.png", 2).sprite("a", 1, 1, 1, 1, 1, 1)
                             .utf("b").i16(3).end().bytes(),
         "error: Unexpected end of file in PATH."},
        {"a cut chunk header", spriteChunk(ChunkBuilder().header(), "a", 1).raw(std::string("SPRT\0\0", 6)).bytes(),
         "error: Unexpected end of file in PATH."},
        {"a negative string count", ChunkBuilder().header().chunk("SPRT").i16(1).sprites("ui.png", 1).i16(-1).end()
                                        .bytes(),
         "error: Invalid UTF-8 data in PATH."},
        {"a string count of 0x8000", ChunkBuilder().header().chunk("SPRT").i16(1).sprites("ui.png", 1).i16(0x8000)
                                         .raw(std::string(0x8000, 'n')).end().bytes(),
         "error: Invalid UTF-8 data in PATH."},
        {"undecodable name bytes are dropped", ChunkBuilder().header().chunk("SPRT").i16(1).sprites("ui.png", 1)
                                                   .i16(4).raw("a\xff\xfe" "b").i16(1).i16(1).i16(1).i16(1).i16(1)
                                                   .i16(1).end().bytes(),
         "ab 1 1 1 1 1 1;"},
        {"headerless", ChunkBuilder().sprites("ui.png", 1).sprite("h", 4, 3, 2, 1, 0, 0).bytes(), "h 4 3 2 1 0 0;"},
        {"headerless and cut", ChunkBuilder().sprites("ui.png", 1).utf("h").bytes(),
         "error: Unexpected end of file in PATH."},
    };
    // A negative sprite count reads no sprites, a repeated name keeps the later sprite, fields are
    // int16 so 65535 reads as -1, string counts -1 and 0x8000 are refused, and undecodable name
    // bytes are dropped; each case loads in its own folder.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, load(c.bytes)) << c.what;
}

// A sheet whose chunks hold no sprites has no image and measures 0 x 0.
TEST(Chunk, SheetWithoutSpriteChunksHasNoImage) {
    TempFolder t;
    t.write("empty.zo3d", ChunkBuilder().header().chunk("FONT").i16(1).end().bytes());
    ImageContext ctx;
    const game::SpriteSheet sheet(&ctx, t.path("empty.zo3d").c_str());
    EXPECT_EQ(nullptr, sheet.getImage());
    EXPECT_EQ(0, sheet.getWidth());
    EXPECT_EQ(0, sheet.getHeight());
    EXPECT_EQ(0, sheet.getSprites().size());
}

TEST(Chunk, HandTypedFixturesLoad) {
    // headerless.hex loads too: a file without the header is read as one bare sprite table.
    EXPECT_EQ("button 0 0 40 21 20 10;star 40 0 24 24 12 12;", load(hexFixture("sheet_v1.hex")));
    EXPECT_EQ("a 2 3 4 5 -1 2;bc 6 0 8 1 0 0;", load(hexFixture("headerless.hex")));
}

TEST(Chunk, MissingFilesPassTheirExceptions) {
    ImageContext ctx;
    // The IOException from opening the sheet itself passes out with the path as given.
    try {
        game::SpriteSheet sheet(&ctx, "no/such/sheet.zo3d");
        FAIL() << "loaded";
    } catch (const io::IOException& e) {
        EXPECT_STREQ("Failed to open no/such/sheet.zo3d", e.getMessage().format().c_str());
    }
    // The image of a sheet with no sprites is still opened, and its name resolves beside the sheet
    // in the temp folder.
    TempFolder t;
    t.write("ui.zo3d", ChunkBuilder().header().chunk("SPRT").i16(1).sprites("none.png", 0).end().bytes());
    try {
        game::SpriteSheet sheet(&ctx, t.path("ui.zo3d").c_str());
        FAIL() << "loaded";
    } catch (const io::IOException& e) {
        EXPECT_EQ("Failed to open " + t.path("none.png"), e.getMessage().format().c_str());
    }
}

TEST(Chunk, ImagesAreFoundBesideTheFile) {
    // Each row is a sheet path, an image name and the expected path: the sheet's directory is put
    // before the name, and a sheet without one leaves the name as it is.
    const char* const pins[][3] = {
        {"data/images/ui.zo3d", "ui.png", "data/images/ui.png"},
        {"ui.zo3d", "ui.png", "ui.png"},
        {"data/images/ui.zo3d", "sub/a.png", "data/images/sub/a.png"},
    };
    for (const auto& pin : pins)
        EXPECT_STREQ(pin[2], game::ChunkFile::imagePath(pin[0], pin[1]).c_str()) << pin[0] << " " << pin[1];

    // A real image: its size is read from the file, its texture is the next powers of two.
    TempFolder t;
    t.write("images/sub/a.png", TempFolder::read(zotest::treePath(ZO_TEST_DATA_DIR) + "/img/rgba8.png"));
    t.write("images/ui.zo3d", ChunkBuilder().header().chunk("SPRT").i16(1).sprites("sub/a.png", 1)
                                  .sprite("s", 0, 0, 1, 1, 0, 0).end().bytes());
    ImageContext ctx;
    game::SpriteSheet sheet(&ctx, t.path("images/ui.zo3d").c_str());
    // Drawing one sprite logs one entry, starting with the image's path beside the sheet, then its
    // uv.
    sheet.drawSprite(&ctx, "s", 0, 0, game::Anchor());
    ASSERT_EQ(1u, ctx.log().size());
    EXPECT_EQ(0u, ctx.log()[0].find(t.path("images/sub/a.png") + " uv ")) << ctx.log()[0];
}
