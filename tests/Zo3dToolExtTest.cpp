// The sheet authoring tool against ImageMagick, xxd and the engine's own walker.
#include "ImageContext.h"
#include "ToolRunner.h"
#include "TreePath.h"

#include <game/ChunkFile.h>
#include <game/SpriteChunk.h>
#include <game/SpriteSheet.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/** The sprites of the first version-1 SPRT chunk, read by the engine's walker. */
std::vector<game::SpriteRecord> sheetSprites(const std::string& file, std::string* image = nullptr) {
    // Reads the whole file into memory, checks the header with unsigned sizes, then seeks the
    // first SPRT chunk, whose body starts with the image path as a UTF string followed by the
    // sprite records.
    io::ByteArrayInputStream bytes;
    game::ChunkFile::load(file.c_str(), bytes);
    game::ChunkFile f(&bytes, file.c_str());
    EXPECT_TRUE(f.readHeader(game::ChunkFile::SIZE_UNSIGNED));
    EXPECT_TRUE(f.findChunk(game::SpriteChunk::TAG));
    const lang::String ref = f.in().readUTF();
    if (image)
        *image = ref.c_str();
    lang::Array<game::SpriteRecord> records;
    game::SpriteChunk::readSprites(f.in(), records);
    // Nothing may remain in the chunk after the records, so a writer adding trailing bytes fails
    // here.
    EXPECT_EQ(0, f.in().available());
    return std::vector<game::SpriteRecord>(records.begin(), records.end());
}

const char* const MAGICK = "/usr/bin/convert";

} // namespace

// Usage errors must exit 2 with the usage text first on stderr and nothing on stdout, unlike
// refused input, which exits 1; the cases cover no command, an unknown one, a missing -o or --px
// or --ttf, a trailing -o with no value, out-of-range --padding, --max-width, --px and --tracking,
// and --premultiply given with a manifest.
TEST(Zo3dToolExt, HelpAndWrongCommandLines) {
    TempFolder t;
    const Outcome help = run(t, "$T --help");
    EXPECT_EQ(0, help.code);
    for (const char* command : {"pack-sprites", "pack-comp", "pack-font", "pack-text", "dump", "--help"})
        EXPECT_NE(std::string::npos, help.out.find(command)) << command;
    for (const char* args : {"", "frobnicate", "pack-sprites m.txt", "pack-sprites --dir d -o x --padding -1",
                             "pack-sprites --dir d -o x --max-width 0", "pack-sprites m.txt -o x --premultiply",
                             "dump", "dump a b", "pack-font --ttf f.ttf -o x", "pack-font --px 12 -o x",
                             "pack-font --ttf f.ttf --px 12", "pack-font --ttf f.ttf --px 0 -o x",
                             "pack-font --ttf f.ttf --px 1025 -o x", "pack-font --ttf f.ttf --px 12 --padding 256 -o x",
                             "pack-font --ttf f.ttf --px 12 --tracking 32768 -o x", "pack-font --ttf f.ttf --px 12 -o"}) {
        const Outcome r = run(t, std::string("$T ") + args, true);
        EXPECT_EQ(2, r.code) << args;
        EXPECT_EQ(0u, r.err.find("usage: zo3dtool")) << args;
        EXPECT_EQ("", r.out) << args;
    }
}

TEST(Zo3dToolExt, PackedManifestMatchesTheHandTypedBytes) {
    TempFolder t;
    must(t, std::string(MAGICK) + " -size 64x32 xc:blue ui.png");
    // sed strips the # comments from the hand-typed hex and xxd -r -p turns the remaining digits
    // into bytes, so cmp demands the packed file match it byte for byte.
    must(t, "sed 's/#.*//' '" + zotest::treePath(ZO_CHUNK_DATA_DIR) + "/sheet_v1.hex' | xxd -r -p > expected.zo3d");
    must(t, "cp '" + zotest::treePath(ZO_CHUNK_DATA_DIR) +
                "/sheet_v1.manifest' . && $T pack-sprites sheet_v1.manifest -o packed.zo3d");
    must(t, "cmp expected.zo3d packed.zo3d");
}

TEST(Zo3dToolExt, MontageAtlasLoadsWithItsSizesAndCoordinates) {
    TempFolder t;
    must(t, std::string(MAGICK) + " -size 32x32 xc:red a.png && " + MAGICK + " -size 32x32 xc:lime b.png && " +
                MAGICK + " -size 32x32 xc:blue c.png");
    must(t, "mkdir sheets && /usr/bin/montage a.png b.png c.png -tile 3x1 -geometry 32x32+0+0 -background none "
            "atlas.png");
    // montage lays the three 32 x 32 pictures in one row, so the atlas is 96 x 32.
    EXPECT_EQ("96 32", run(t, "/usr/bin/identify -format '%w %h' atlas.png").out);
    t.write("m.txt", "image atlas.png\nsprite a 0 0 32 32 16 16\nsprite b 32 0 32 32 16 16\n"
                     "sprite c 64 0 32 32 0 31\n");
    must(t, "$T pack-sprites m.txt -o sheets/abc.zo3d");
    ImageContext ctx;
    game::SpriteSheet sheet(&ctx, t.path("sheets/abc.zo3d").c_str());
    EXPECT_EQ(96, sheet.getWidth());
    EXPECT_EQ(32, sheet.getHeight());
    for (const char* name : {"a", "b", "c"})
        sheet.drawSprite(&ctx, name, 100, 50, game::Anchor(game::Anchor::VPIVOT, game::Anchor::HPIVOT));
    // The manifest sits in sheets/, and the image path the engine logs is that folder's path with
    // ../atlas.png folded away.
    const std::string image = t.path("atlas.png"); // "sheets/../atlas.png", folded
    ASSERT_EQ(3u, ctx.log().size());
    EXPECT_EQ(image + " uv 84 34 32 32 0 0 0.25 0 0 1 0.25 1", ctx.log()[0]);
    EXPECT_EQ(image + " uv 84 34 32 32 0.25 0 0.5 0 0.25 1 0.5 1", ctx.log()[1]);
    EXPECT_EQ(image + " uv 100 19 32 32 0.5 0 0.75 0 0.5 1 0.75 1", ctx.log()[2]);
}

TEST(Zo3dToolExt, SpriteAtTheRightEdgeOfAnUnevenImage) {
    TempFolder t;
    must(t, std::string(MAGICK) + " -size 100x30 xc:red ui.png");
    // The sprite ends exactly on the last column, 75 + 25 = 100, which must be accepted rather
    // than counted as outside the image.
    t.write("m.txt", "image ui.png\nsprite edge 75 0 25 30 0 0\n");
    must(t, "$T pack-sprites m.txt -o ui.zo3d");
    ImageContext ctx;
    const game::SpriteSheet sheet(&ctx, t.path("ui.zo3d").c_str());
    const math::float2* uv = sheet.getSprite("edge")->textureCoordinates();
    EXPECT_FLOAT_EQ(0.78125f, uv[1].x); // 100 of a 128-wide texture
    EXPECT_FLOAT_EQ(0.9375f, uv[3].y);  // 30 of 32
}

TEST(Zo3dToolExt, DumpedManifestPacksToTheSameFile) {
    TempFolder t;
    must(t, "mkdir -p art sheets && " + std::string(MAGICK) + " -size 7x5 xc:red art/a.png && " + MAGICK +
                " -size 3x9 xc:lime art/b.png && " + MAGICK + " -size 4x4 xc:'#00000080' art/c.png");
    must(t, "printf 'b 1 8\\n' > art/pivots && $T pack-sprites --dir art -o sheets/s.zo3d");
    const Outcome dumped = run(t, "$T dump sheets/s.zo3d");
    EXPECT_EQ(0, dumped.code) << dumped.err;
    EXPECT_NE(std::string::npos, dumped.out.find("chunk SPRT, length ")) << dumped.out;
    // Packed tallest first in one row with one pixel between pictures: b (3 x 9) at 0, a (7 x 5)
    // at 0 + 3 + 1 = 4, c (4 x 4) at 4 + 7 + 1 = 12; b takes its pivot (1, 8) from the pivots
    // file, a and c their centres, 7 / 2 = 3, 5 / 2 = 2 and (2, 2).
    EXPECT_NE(std::string::npos, dumped.out.find("sprite b 0 0 3 9 1 8")) << dumped.out;
    EXPECT_NE(std::string::npos, dumped.out.find("sprite a 4 0 7 5 3 2")) << dumped.out;
    EXPECT_NE(std::string::npos, dumped.out.find("sprite c 12 0 4 4 2 2")) << dumped.out;
    // A manifest of - is read from standard input, so the dumped manifest feeds straight back into
    // the packer and cmp proves the round trip loses nothing.
    must(t, "$T dump --manifest sheets/s.zo3d | $T pack-sprites - -o sheets/again.zo3d");
    must(t, "cmp sheets/s.zo3d sheets/again.zo3d");
}

TEST(Zo3dToolExt, FolderPackCopiesEveryPictureAndIsRepeatable) {
    TempFolder t;
    const char* const pictures[] = {"-size 13x7 xc:'#ff000080'", "-size 5x11 gradient:red-blue",
                                    "-size 20x3 xc:green", "-seed 4 -size 9x9 plasma:fractal", "-size 9x2 xc:none"};
    must(t, "mkdir art");
    int i = 0;
    for (const char* p : pictures)
        must(t, std::string(MAGICK) + " " + p + " PNG32:art/p" + std::to_string(i++) + ".png");
    // Pictures go tallest first onto shelves at most 24 wide, 2 apart: p1 (5 x 11) and p3 (9 x 9)
    // take 16 columns and p0's 13 would reach 31; p0 (13 x 7) gets its own shelf; p2 (20 x 3) gets
    // one; p4 (9 x 2) would reach 31 beside p2, so it opens a fourth even though it would fit
    // beside p0.
    must(t, "$T pack-sprites --dir art -o out.zo3d --max-width 24 --padding 2");
    std::string image;
    const std::vector<game::SpriteRecord> sprites = sheetSprites(t.path("out.zo3d"), &image);
    EXPECT_EQ("out.png", image);
    ASSERT_EQ(5u, sprites.size());
    for (const game::SpriteRecord& s : sprites) {
        const std::string crop = std::to_string(s.width) + "x" + std::to_string(s.height) + "+" +
                                 std::to_string(s.x) + "+" + std::to_string(s.y);
        const Outcome r = run(t, std::string(MAGICK) + " out.png -crop " + crop + " +repage crop.png && " +
                                 "/usr/bin/compare -metric AE crop.png art/" + s.name.c_str() + ".png null: 2>&1");
        EXPECT_EQ("0", r.out) << s.name.c_str() << " at " << crop << ": " << r.err;
    }
    const Outcome size = run(t, "/usr/bin/identify -format '%w %h' out.png");
    EXPECT_EQ("20 29", size.out); // shelves of 11, 7, 3 and 2 rows, 2 apart
    // Packing the same folder again must give identical sheet and image, so file listing and
    // placement cannot depend on anything that changes between runs.
    must(t, "cp out.zo3d first.zo3d && cp out.png first.png && $T pack-sprites --dir art -o out.zo3d "
            "--max-width 24 --padding 2 && cmp out.zo3d first.zo3d && cmp out.png first.png");
}

// Each picture sits inside a one-pixel ring of its own edge pixels, as ImageMagick's edge virtual
// pixels extend it; the rings keep the padding between them, and a picture as wide as the limit no
// longer fits.
TEST(Zo3dToolExt, ExtrudedPicturesRepeatTheirEdgesAround) {
    TempFolder t;
    const char* const pictures[] = {"-size 7x5 gradient:red-blue", "-seed 4 -size 6x6 plasma:fractal",
                                    "-size 3x9 xc:'#00ff0080'", "-size 4x2 gradient:'#ffff0040'-'#0000ff'"};
    must(t, "mkdir art");
    int i = 0;
    for (const char* p : pictures)
        must(t, std::string(MAGICK) + " " + p + " PNG32:art/p" + std::to_string(i++) + ".png");
    must(t, "$T pack-sprites --dir art -o out.zo3d --max-width 20 --padding 1 --extrude");
    const std::vector<game::SpriteRecord> sprites = sheetSprites(t.path("out.zo3d"));
    ASSERT_EQ(4u, sprites.size());
    for (const game::SpriteRecord& s : sprites) {
        // The ring is the record's rectangle grown by one pixel on each side; the viewport offset
        // -1-1 with edge virtual pixels and point filtering builds the same ring from the source
        // picture for comparison.
        const std::string ring = std::to_string(s.width + 2) + "x" + std::to_string(s.height + 2);
        const std::string crop = ring + "+" + std::to_string(s.x - 1) + "+" + std::to_string(s.y - 1);
        const Outcome r = run(t, std::string(MAGICK) + " out.png -crop " + crop + " +repage PNG32:crop.png && " +
                                 MAGICK + " art/" + s.name.c_str() + ".png -virtual-pixel edge -filter point " +
                                 "-define distort:viewport=" + ring + "-1-1 -distort SRT 0 +repage PNG32:edge.png && " +
                                 "/usr/bin/compare -metric AE crop.png edge.png null: 2>&1");
        EXPECT_EQ("0", r.out) << s.name.c_str() << " at " << crop << ": " << r.err;
    }
    const Outcome size = run(t, "/usr/bin/identify -format '%w %h' out.png");
    EXPECT_EQ("16 19", size.out); // shelves of 11 and 7 rows, 1 apart: 5 + 1 + 8 and 9 + 1 + 6 wide

    // With borders the widest picture, p0, is 7 + 2 = 9 pixels, which exceeds the 8-pixel limit,
    // so the pack is refused.
    const Outcome refused = run(t, "$T pack-sprites --dir art -o narrow.zo3d --max-width 8 --extrude");
    EXPECT_NE(0, refused.code);
    EXPECT_NE(std::string::npos, refused.err.find("9 pixels wide with its border")) << refused.err;
}

TEST(Zo3dToolExt, PremultipliedAtlasScalesColoursByAlpha) {
    TempFolder t;
    must(t, "mkdir art && " + std::string(MAGICK) + " -size 2x2 xc:'#C9643280' PNG32:art/a.png");
    must(t, "$T pack-sprites --dir art -o out.zo3d --premultiply");
    // fx gives channels from 0 to 1; scaling by 255 and int(x + .5) rounds them back to bytes,
    // e.g. green 100 * 128 / 255 = 50.2 gives 50 and blue 50 * 128 / 255 = 25.1 gives 25.
    const Outcome pixel = run(t, std::string(MAGICK) + " out.png -format '%[fx:int(255*p{0,0}.r+.5)] "
                                                   "%[fx:int(255*p{0,0}.g+.5)] %[fx:int(255*p{0,0}.b+.5)] "
                                                   "%[fx:int(255*p{0,0}.a+.5)]' info:");
    EXPECT_EQ("101 50 25 128", pixel.out); // rounded: 201 * 128 / 255 is 100.9
}

TEST(Zo3dToolExt, RefusedManifestsWriteNothing) {
    TempFolder t;
    must(t, std::string(MAGICK) + " -size 32x16 xc:blue ui.png");
    const std::string longName(32768, 'n');
    struct Case {
        std::string body;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"image ui.png\nsprite a 0 0 40000 1 0 0\n", 2, "outside -32768..32767"},
        {"image ui.png\nsprite a 0 0 1 1 0 -32769\n", 2, "outside -32768..32767"},
        {"image ui.png\nsprite a x 0 1 1 0 0\n", 2, "not an integer"},
        {"image ui.png\n# fine\nsprite " + longName + " 0 0 1 1 0 0\n", 3, "more than 32767"},
        {"image ui.png\nsprite a\xff 0 0 1 1 0 0\n", 2, "not UTF-8"},
        {"image ui.png\nsprite a\xc2\xa0z 0 0 1 1 0 0\n", 2, "white space"},
        {"image ui.png\nsprite a 0 0 1 1 0 0\nsprite a 1 1 1 1 0 0\n", 3, "already named on line 2"},
        {"image ui.png\nsprite a 30 0 3 1 0 0\n", 2, "outside the 32x16 image"},
        {"image ui.png\nsprite a 0 -1 3 1 0 0\n", 2, "outside the 32x16 image"},
        {"image ui.png\nsprite a 0 0 1 1 0\n", 2, "expected one"},
        {"sprite a 0 0 1 1 0 0\nimage ui.png\n", 1, "expected one"},
        {"image ui.png\nimage ui.png\n", 2, "expected one"},
        {"image missing.png\nsprite a 0 0 1 1 0 0\n", 1, "Failed to open"},
        {"# nothing\n", 1, "no \"image PATH\" line"},
    };
    for (const Case& c : cases) {
        t.write("m.txt", c.body);
        expectRefused(t, "pack-sprites m.txt", "m.txt:" + std::to_string(c.line), c.reason, c.body);
    }
}

TEST(Zo3dToolExt, LimitsAreTheStringAndCountLimitsOfTheFile) {
    TempFolder t;
    must(t, std::string(MAGICK) + " -size 32x16 xc:blue ui.png");
    // 32767 is the top for both a name's length and the sprite count, so both limits are packed
    // exactly.
    t.write("name.txt", "image ui.png\nsprite " + std::string(32767, 'n') + " 0 0 1 1 0 0\n");
    must(t, "$T pack-sprites name.txt -o name.zo3d");
    EXPECT_EQ(32767, sheetSprites(t.path("name.zo3d"))[0].name.length());

    std::string many = "image ui.png\n";
    for (int i = 0; i < 32768; ++i)
        many += "sprite s" + std::to_string(i) + " 0 0 1 1 0 0\n";
    t.write("many.txt", many);
    const Outcome refused = run(t, "$T pack-sprites many.txt -o many.zo3d; code=$?; ls | grep many.zo3d; exit $code");
    EXPECT_EQ(1, refused.code);
    EXPECT_EQ(0u, refused.err.find("many.txt:32769: more than 32767 sprites")) << refused.err.substr(0, 200);
    EXPECT_EQ("", refused.out);
    // Cutting at the last "sprite" drops the final line, leaving exactly 32767 sprites, which must
    // pack.
    t.write("many.txt", many.substr(0, many.rfind("sprite")));
    must(t, "$T pack-sprites many.txt -o many.zo3d");
    EXPECT_EQ(32767u, sheetSprites(t.path("many.zo3d")).size());
}

TEST(Zo3dToolExt, NumericNamesAreWarnedAbout) {
    TempFolder t;
    must(t, std::string(MAGICK) + " -size 8x8 xc:blue ui.png");
    // Names that read as numbers (123, 0x1f, inf) only draw warnings and still pack with exit 0,
    // while a1 draws none.
    t.write("m.txt", "image ui.png\nsprite 123 0 0 1 1 0 0\nsprite 0x1f 0 0 1 1 0 0\nsprite inf 0 0 1 1 0 0\n"
                     "sprite a1 0 0 1 1 0 0\n");
    const Outcome r = run(t, "$T pack-sprites m.txt -o out.zo3d");
    EXPECT_EQ(0, r.code) << r.err;
    for (const char* where : {"m.txt:2: warning", "m.txt:3: warning", "m.txt:4: warning"})
        EXPECT_NE(std::string::npos, r.err.find(where)) << r.err;
    EXPECT_EQ(std::string::npos, r.err.find("m.txt:5:")) << r.err;
}

TEST(Zo3dToolExt, TextTablesPackToTheHandTypedBytesAndBack) {
    TempFolder t;
    must(t, "sed 's/#.*//' '" + zotest::treePath(ZO_CHUNK_DATA_DIR) + "/text_v1.hex' | xxd -r -p > expected.zo3d");
    must(t, "$T pack-text '" + zotest::treePath(ZO_CHUNK_DATA_DIR) +
                "/text_v1.tsv' -o packed.zo3d && cmp expected.zo3d packed.zo3d");
    // The table mixes CRLF and LF line ends, escapes \n, \t and \\, a two-byte UTF-8 letter and an
    // empty field; dump --tsv writes LF endings but keeps the escapes as typed, and repacking that
    // dump gives the same bytes.
    t.write("escaped.tsv", "id\ten_EN\tde_DE\r\nlines\ta\\nb\\tc\\\\d\t\xc3\xa4\r\nempty\t\t-\n");
    must(t, "$T pack-text escaped.tsv -o e.zo3d && $T dump --tsv e.zo3d > back.tsv && $T pack-text back.tsv -o "
            "back.zo3d && cmp e.zo3d back.zo3d");
    EXPECT_EQ("id\ten_EN\tde_DE\nlines\ta\\nb\\tc\\\\d\t\xc3\xa4\nempty\t\t-\n", TempFolder::read(t.path("back.tsv")));
}

TEST(Zo3dToolExt, RefusedTextTablesWriteNothing) {
    TempFolder t;
    struct Case {
        std::string body;
        int line;
        const char* reason;
    };
    // The cases cover a wrong first header field, a row with more fields than the header, a
    // repeated id, an empty id, an unknown escape including a lone backslash at the end, bad
    // UTF-8, a 32768-byte text and a header with no rows.
    const Case cases[] = {
        {"key\ten_EN\na\tA\n", 1, "must start with \"id\""},
        {"id\ten_EN\na\tA\tB\n", 2, "3 fields, the header has 2"},
        {"id\ten_EN\na\tA\na\tB\n", 3, "already given"},
        {"id\ten_EN\n\tA\n", 2, "empty id"},
        {"id\ten_EN\na\tA\\x\n", 2, "unknown escape"},
        {"id\ten_EN\na\tA\\\n", 2, "unknown escape"},
        {"id\ten_EN\na\t\xff\n", 2, "not UTF-8"},
        {"id\ten_EN\na\t" + std::string(32768, 'x') + "\n", 2, "more than 32767"},
        {"id\ten_EN\n", 1, "no ids"},
    };
    for (const Case& c : cases) {
        t.write("t.tsv", c.body);
        expectRefused(t, "pack-text t.tsv", "t.tsv:" + std::to_string(c.line), c.reason, c.body);
    }
}

TEST(Zo3dToolExt, CompositeManifestsPackToTheHandTypedBytesAndBack) {
    TempFolder t;
    must(t, std::string(MAGICK) + " -size 64x32 xc:blue ui.png");
    must(t, "cp '" + zotest::treePath(ZO_CHUNK_DATA_DIR) + "/sheet_v1.manifest' '" +
                zotest::treePath(ZO_CHUNK_DATA_DIR) + "/compo_v1.manifest' . && "
                "$T pack-sprites sheet_v1.manifest -o ui.zo3d");
    must(t, "sed 's/#.*//' '" + zotest::treePath(ZO_CHUNK_DATA_DIR) + "/compo_v1.hex' | xxd -r -p > expected.zo3d");
    const Outcome packed = run(t, "$T pack-comp compo_v1.manifest --sheet ui.zo3d -o packed.zo3d");
    EXPECT_EQ(0, packed.code) << packed.err;
    // A composite with no parts is only warned about; the pack still exits 0 and matches the
    // hand-typed bytes.
    EXPECT_NE(std::string::npos, packed.err.find("compo_v1.manifest:5: warning: composite \"empty\" has no parts"));
    // The round trip through dump --manifest repacks without --sheet and must still give the same
    // bytes.
    must(t, "cmp expected.zo3d packed.zo3d && $T dump --manifest packed.zo3d | $T pack-comp - -o back.zo3d && "
            "cmp packed.zo3d back.zo3d");
    t.write("m.txt", "compo a\npart star 0 0\npart moon 1 1\n");
    expectRefused(t, "pack-comp m.txt --sheet ui.zo3d", "m.txt:3", "sprite \"moon\" is in none of the given sheets",
                  "moon");
    t.write("m.txt", "part star 0 0\n");
    expectRefused(t, "pack-comp m.txt", "m.txt:1", "expected \"compo NAME\"", "part first");
}

const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(Zo3dToolExt, FontsPackRepeatablyAndDumpTheirGlyphs) {
    TempFolder t;
    // Four characters, A, B, U+00E9 and a space, at 16 px with tracking -1; the pack runs twice
    // and both the .zo3d and its .png must match the first run.
    const std::string pack = std::string("$T pack-font --ttf ") + DEJAVU + " --px 16 --tracking -1 --chars 'AB\xc3\xa9 '";
    must(t, pack + " -o f.zo3d && cp f.zo3d first.zo3d && cp f.png first.png");
    must(t, pack + " -o f.zo3d && cmp f.zo3d first.zo3d && cmp f.png first.png");
    const Outcome dumped = run(t, "$T dump f.zo3d");
    EXPECT_EQ(0, dumped.code) << dumped.err;
    for (const char* line : {"chunk FONT, length ", "image f.png", ", tracking -1, 4 glyphs", "U+0020   rect ",
                             "U+0041 A rect ", "U+0042 B rect ", "U+00E9 \xc3\xa9 rect "})
        EXPECT_NE(std::string::npos, dumped.out.find(line)) << line << "\n" << dumped.out;
    // The hand-typed font: every field of a glyph line.
    const Outcome golden = run(t, "sed 's/#.*//' '" + zotest::treePath(ZO_CHUNK_DATA_DIR) +
                                      "/font_v1.hex' | xxd -r -p > g.zo3d && $T dump g.zo3d");
    // The golden file gives each glyph a rect of x, y, width and height and a baseline; B's rect
    // starts at x 10, right where A's 10 columns end.
    EXPECT_NE(std::string::npos, golden.out.find("  leading 28, tracking 2, 2 glyphs\n"
                                                 "  U+0041 A rect 0 0 10 16 baseline 12\n"
                                                 "  U+0042 B rect 10 0 8 16 baseline 10\n"))
        << golden.out;
}

TEST(Zo3dToolExt, RefusedFontsWriteNothing) {
    TempFolder t;
    t.write("not.ttf", "plain text\n");
    const std::string font = std::string("--ttf ") + DEJAVU + " --px 12";
    struct Case {
        std::string args;
        std::string where;
        const char* reason;
    };
    // U+1F600 needs a surrogate pair and U+D800 is itself a surrogate, so neither fits one UTF-16
    // unit; U+3042 alone is refused because DejaVu holds none of the asked characters, while
    // beside A below it is only skipped with a warning.
    const Case cases[] = {
        {font + " --chars 'A\xf0\x9f\x98\x80'", "--chars", "U+1F600 is not a single UTF-16 unit"},
        {font + " --chars 'A\xed\xa0\x80'", "--chars", "U+D800 is not a single UTF-16 unit"},
        {font + " --chars 'A\xff'", "--chars", "not UTF-8"},
        {font + " --chars ''", "--chars", "no characters"},
        {font + " --chars '\xe3\x81\x82'", DEJAVU, "holds none of the characters"},
        {"--ttf missing.ttf --px 12", "missing.ttf", "cannot be read"},
        {"--ttf not.ttf --px 12", "not.ttf", "not a font FreeType can read"},
    };
    for (const Case& c : cases)
        expectRefused(t, "pack-font " + c.args, c.where, c.reason, c.args);
    const Outcome warned = run(t, "$T pack-font " + font + " --chars 'A\xe3\x81\x82' -o w.zo3d");
    EXPECT_EQ(0, warned.code) << warned.err;
    EXPECT_NE(std::string::npos, warned.err.find(std::string(DEJAVU) + ": warning: U+3042 is not in the font, skipped"))
        << warned.err;
}

// Damaged and odd input of every kind the tool reads: the exact report, exit 1,
// nothing written and nothing leaked. Each case runs in a fresh folder holding a
// good picture ok.png, a picture cut short cut.png, a text named bad.png, a font
// cut short cut.ttf, a sheet cut short cut.zo3d and a headerless sheet whose
// image name is cut short short.zo3d.
TEST(Zo3dToolExt, DamagedInputsAreReportedExactly) {
    struct Case {
        const char* setup;
        const char* command;
        const char* report;
    };
    const Case cases[] = {
        // Folders of pictures.
        {"mkdir empty", "pack-sprites --dir empty", "empty: holds no .png files\n"},
        {"", "pack-sprites --dir missing", "missing: cannot be read\n"},
        {"mkdir p && cp ok.png bad.png p/", "pack-sprites --dir p",
         "p/bad.png: png_check_sig failed while loading \"p/bad.png\". File is not png?\n"},
        {"mkdir p && cp cut.png p/", "pack-sprites --dir p",
         "p/cut.png: Corrupted image file p/cut.png: unexpected end of file\n"},
        {"mkdir p && cp ok.png p/ && printf 'ok 1\\n' > p/pivots", "pack-sprites --dir p",
         "p/pivots:1: expected \"NAME PX PY\"\n"},
        {"mkdir p && cp ok.png p/ && printf 'ok 1 99999\\n' > p/pivots", "pack-sprites --dir p",
         "p/pivots:1: 99999 is outside -32768..32767\n"},
        {"mkdir p && cp ok.png p/ && printf 'no 1 1\\n' > p/pivots", "pack-sprites --dir p",
         "p/pivots:1: no picture named \"no\"\n"},
        {"mkdir p && cp ok.png 'p/a b.png'", "pack-sprites --dir p",
         "p/a b.png: name \"a b\" holds white space or '#'\n"},
        // Manifests over damaged pictures.
        {"printf 'image bad.png\\nsprite a 0 0 1 1 0 0\\n' > m.txt", "pack-sprites m.txt",
         "m.txt:1: png_check_sig failed while loading \"bad.png\". File is not png?\n"},
        {"printf 'image cut.png\\nsprite a 0 0 1 1 0 0\\n' > m.txt", "pack-sprites m.txt",
         "m.txt:1: Corrupted image file cut.png: unexpected end of file\n"},
        {"printf '' > m.txt", "pack-sprites m.txt", "m.txt:1: no \"image PATH\" line\n"},
        // Fonts.
        {"", "pack-font --ttf cut.ttf --px 12", "cut.ttf: not a font FreeType can read\n"},
        {"printf '' > empty.ttf", "pack-font --ttf empty.ttf --px 12", "empty.ttf: not a font FreeType can read\n"},
        // Tables.
        {"printf '' > t.tsv", "pack-text t.tsv", "t.tsv:1: no ids: readers would find no LIDS before the texts\n"},
        // Data files read back: the dump and the sheets of a composite.
        {"", "dump cut.zo3d >/dev/null", "zo3dtool: Malformed ZO3D file: cut.zo3d\n"},
        {"", "dump short.zo3d >/dev/null", "zo3dtool: Unexpected end of file in short.zo3d.\n"},
        {"printf 'compo a\\npart s 0 0\\n' > m.txt", "pack-comp m.txt --sheet cut.zo3d",
         "cut.zo3d: Malformed ZO3D file: cut.zo3d\n"},
        {"printf 'compo a\\npart s 0 0\\n' > m.txt", "pack-comp m.txt --sheet short.zo3d",
         "short.zo3d: Unexpected end of file in short.zo3d.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A fresh folder for each case keeps one case's leftover files from changing another's
        // outcome.
        TempFolder t;
        // cut.zo3d comes from a freshly packed sheet cut to its first 30 bytes, and the full sheet
        // is removed so only damaged sheets remain.
        must(t, std::string(MAGICK) + " -size 4x2 xc:red ok.png && head -c 60 ok.png > cut.png && "
                "echo text > bad.png && head -c 3000 " + DEJAVU + " > cut.ttf && "
                "printf 'image ok.png\\nsprite a 0 0 1 1 0 0\\n' > s.txt && $T pack-sprites s.txt -o s.zo3d && "
                "head -c 30 s.zo3d > cut.zo3d && rm s.zo3d && printf '\\0\\5ok' > short.zo3d");
        if (*c.setup)
            must(t, c.setup);
        // Only the pack commands take -o out.zo3d; the prefix test matches any command starting
        // with pack, while dump writes to standard output.
        const std::string output = std::string(c.command).rfind("pack", 0) == 0 ? " -o out.zo3d" : "";
        const Outcome r = run(t, std::string("$T ") + c.command + output + "; code=$?; ls | grep '^out'; exit $code");
        EXPECT_EQ(1, r.code);
        // The whole stderr must equal the report, so any extra line, such as a leak report, fails
        // the case.
        EXPECT_EQ(c.report, r.err);
        EXPECT_EQ("", r.out);
    }
}
