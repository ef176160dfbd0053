/*
 * Checks the PNG path of img::ImageReader against small files built in memory by pngFile. Each
 * test wraps the bytes in a TestStream, constructs the reader with FILEFORMAT_PNG, and compares
 * the reported format, palette and the pixels returned by readAs. The local helpers build a shared
 * 8 x 8 RGB file and patch its IHDR height with a renewed CRC, so each damage case starts from an
 * otherwise valid file. Failures are checked by the text of the thrown io::IOException, including
 * that stream exceptions and the pixel bound come out unchanged.
 */
#include "ImageTestUtil.h"

#include <img/ImageReader.h>
#include <io/IOException.h>

#include <gtest/gtest.h>
#include <zlib.h>

using namespace imgtest;
typedef gr::SurfaceFormat SF;

namespace {

// Damage errors are matched only on this prefix; the rest of each message is not compared.
const std::string CORRUPTED = "Corrupted image file test-image: ";

/** Big-endian 16-bit samples. */
Bytes samples16(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values)
        out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)});
    return out;
}

/** An 8 x 8 RGB image with a byte pattern, the common valid file of the damage cases. */
Bytes rgbPng() {
    Bytes rows;
    // 192 row bytes, 8 x 8 pixels of 3 channels; i * 37 + 11 wraps modulo 256, so neighbouring
    // bytes differ.
    for (int i = 0; i < 8 * 8 * 3; ++i)
        rows.push_back(uint8_t(i * 37 + 11));
    // Depth 8 with colour type 2, truecolour without alpha.
    return pngFile(8, 8, 8, 2, rows);
}

/** The file with its IHDR height replaced (and the chunk's CRC renewed). */
Bytes withHeight(Bytes png, uint32_t height) {
    // The height sits big-endian at bytes 20..23: 8 signature bytes, the 4-byte chunk length, the
    // type "IHDR" at 12..15, then the width at 16..19.
    for (int i = 0; i < 4; ++i)
        png[size_t(20 + i)] = uint8_t(height >> (24 - 8 * i));
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is stored
    // right after them at 29..32, so the patched chunk still passes its CRC check.
    const uint32_t crc = uint32_t(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i)
        png[size_t(29 + i)] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

} // namespace

TEST(ImageReaderPng, FormatsByColourType) {
    // Every case is a 2 x 1 image; a8b8g8r8 is what readAs must return in A8B8G8R8.
    struct Case {
        const char* name;
        int depth;
        int colourType;
        Bytes rows; // 2 x 1 pixels
        Bytes palette;
        Bytes transparency;
        SF format;
        Bytes a8b8g8r8; // the two pixels, bytes red, green, blue, alpha
    } cases[] = {
        {"grey 8", 8, 0, {0, 200}, {}, {}, SF::L8, {0, 0, 0, 255, 200, 200, 200, 255}},
        {"grey 1", 1, 0, {0x40}, {}, {}, SF::L8, {0, 0, 0, 255, 255, 255, 255, 255}},
        {"grey 2", 2, 0, {0x60}, {}, {}, SF::L8, {85, 85, 85, 255, 170, 170, 170, 255}},
        {"grey 8 tRNS stays opaque", 8, 0, {0, 200}, {}, {0, 200}, SF::L8, {0, 0, 0, 255, 200, 200, 200, 255}},
        {"grey 4 tRNS", 4, 0, {0x0F}, {}, {0, 15}, SF::A8L8, {0, 0, 0, 255, 255, 255, 255, 0}},
        {"grey 16 tRNS", 16, 0, samples16({0, 0x8080}), {}, samples16({0x8080}), SF::A8L8,
         {0, 0, 0, 255, 128, 128, 128, 0}},
        {"rgb 8", 8, 2, {1, 2, 3, 4, 5, 6}, {}, {}, SF::B8G8R8, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"rgb 8 tRNS stays opaque", 8, 2, {1, 2, 3, 4, 5, 6}, {}, samples16({1, 2, 3}), SF::B8G8R8,
         {1, 2, 3, 255, 4, 5, 6, 255}},
        {"rgb 16", 16, 2, samples16({0x0101, 0x8080, 0xFFFF, 0, 0x1010, 0x2020}), {}, {}, SF::B8G8R8,
         {1, 128, 255, 255, 0, 16, 32, 255}},
        {"rgb 16 tRNS", 16, 2, samples16({0x0101, 0x0202, 0x0303, 9, 9, 9}), {}, samples16({9, 9, 9}),
         SF::A8B8G8R8, {1, 2, 3, 255, 0, 0, 0, 0}},
        {"palette 4", 4, 3, {0x10}, {10, 20, 30, 40, 50, 60}, {}, SF::B8G8R8, {40, 50, 60, 255, 10, 20, 30, 255}},
        {"palette 4 tRNS", 4, 3, {0x10}, {10, 20, 30, 40, 50, 60}, {7}, SF::A8B8G8R8,
         {40, 50, 60, 255, 10, 20, 30, 7}},
        {"palette 8", 8, 3, {1, 0}, {10, 20, 30, 40, 50, 60}, {}, SF::P8, {40, 50, 60, 255, 10, 20, 30, 255}},
        {"grey alpha 8", 8, 4, {10, 20, 30, 40}, {}, {}, SF::A8L8, {10, 10, 10, 20, 30, 30, 30, 40}},
        {"grey alpha 16", 16, 4, samples16({0x0A0A, 0x1414, 0x1E1E, 0x2828}), {}, {}, SF::A8L8,
         {10, 10, 10, 20, 30, 30, 30, 40}},
        {"rgba 8", 8, 6, {1, 2, 3, 4, 5, 6, 7, 8}, {}, {}, SF::A8B8G8R8, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"rgba 16", 16, 6, samples16({0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606, 0x0707, 0x0808}), {}, {},
         SF::A8B8G8R8, {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    // Worked rows: grey 2 packs 0x60 as samples 1 and 2, which come out as 85 and 170; grey 4 tRNS
    // marks sample 15 transparent, so pixel 1 gets alpha 0; rgb 16 keeps the high byte, 0x8080
    // giving 128; palette 4 packs indices 1 and 0 into 0x10, picking (40,50,60) then (10,20,30).
    // At depth 8 a tRNS chunk on grey or RGB leaves the format opaque.
    for (const Case& c : cases) {
        TestStream in(pngFile(2, 1, c.depth, c.colourType, c.rows, c.palette, c.transparency));
        img::ImageReader reader(&in, io::FILEFORMAT_PNG);
        EXPECT_EQ(c.format, reader.format()) << c.name;
        // Only a P8 result carries a palette, in A8R8G8B8; every other case reports UNKNOWN.
        EXPECT_EQ(c.format == SF::P8 ? SF::A8R8G8B8 : SF::UNKNOWN, reader.paletteFormat().type()) << c.name;
        EXPECT_EQ(2, reader.surfaceWidth());
        EXPECT_EQ(1, reader.surfaceHeight());
        EXPECT_EQ(1, reader.surfaces());
        EXPECT_EQ(c.a8b8g8r8, readAs(reader, SF::A8B8G8R8)) << c.name;
    }
}

TEST(ImageReaderPng, PaletteWithTransparency) {
    // Five colours and three alpha values.
    const Bytes palette = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Indices 0..4 at depth 8, colour type 3; the tRNS chunk gives alpha to entries 0..2 only.
    const Bytes file = pngFile(5, 1, 8, 3, {0, 1, 2, 3, 4}, palette, {0, 128, 255});
    TestStream in(file);
    img::ImageReader reader(&in, io::FILEFORMAT_PNG);
    EXPECT_EQ(SF::P8, reader.format().type());
    EXPECT_EQ(SF::A8R8G8B8, reader.paletteFormat().type());
    const uint8_t* p = static_cast<const uint8_t*>(reader.paletteData());
    // Entries are stored blue, green, red, alpha: file entry 0 (1,2,3) with alpha 0 becomes
    // 3,2,1,0, and entries 3 and 4, which have no alpha value, get 255.
    EXPECT_EQ(Bytes({3, 2, 1, 0, 6, 5, 4, 128, 9, 8, 7, 255, 12, 11, 10, 255, 15, 14, 13, 255}), Bytes(p, p + 20));
    // Entries beyond the file's palette are white and opaque.
    EXPECT_TRUE(std::all_of(p + 20, p + 1024, [](uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(Bytes({0, 1, 2, 3, 4}), readAs(reader, SF::P8));

    // In the palette's own format each pixel is its entry.
    TestStream again(file);
    img::ImageReader expanded(&again, io::FILEFORMAT_PNG);
    // A second reader is needed because the first has used its only surface; with indices 0..4 in
    // order, the converted row equals the first 20 palette bytes.
    EXPECT_EQ(Bytes(p, p + 20), readAs(expanded, SF::A8R8G8B8));
}

TEST(ImageReaderPng, SecondSurfaceIsRefused) {
    TestStream in(rgbPng());
    img::ImageReader reader(&in, io::FILEFORMAT_PNG);
    // Consumes the one surface a PNG file has.
    readAs(reader, SF::A8R8G8B8);
    EXPECT_EQ("No surface left to read in test-image",
              thrownMessage<io::IOException>([&] { readAs(reader, SF::A8R8G8B8); }));
}

TEST(ImageReaderPng, StreamsThatDeliverLittleAtATime) {
    const Bytes file = rgbPng();
    TestStream whole(file);
    img::ImageReader reference(&whole, io::FILEFORMAT_PNG);
    const Bytes expected = readAs(reference, SF::A8B8G8R8);
    // Every cap, from single-byte reads upward, must give the same pixels as the unrestricted
    // reference read.
    for (int maxRead : {1, 3, 100}) {
        // The signature is one read of 8 bytes; libpng's reads then come in pieces.
        TestStream in(file);
        in.maxRead = maxRead;
        in.trickleFrom = 8;
        in.knownLength = false;
        img::ImageReader reader(&in, io::FILEFORMAT_PNG);
        EXPECT_EQ(expected, readAs(reader, SF::A8B8G8R8)) << maxRead;
    }
}

TEST(ImageReaderPng, NotPng) {
    const std::string SIGNATURE = "png_check_sig failed while loading \"test-image\". File is not png?";
    const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
    const Bytes png = rgbPng();
    // Plain text, the first 5 or 7 signature bytes and an empty file all fail the same signature
    // check.
    for (const Bytes& file : {text, Bytes(png.begin(), png.begin() + 5), Bytes(), Bytes(png.begin(), png.begin() + 7)})
        EXPECT_EQ(SIGNATURE, headerError(file, io::FILEFORMAT_PNG));
}

TEST(ImageReaderPng, DamagedFilesAreCorrupted) {
    const Bytes png = rgbPng();
    const size_t idat = pngChunkData(png, "IDAT");
    // The offset must be positive before it is used to damage the file.
    ASSERT_GT(idat, 0u);
    Bytes flipped = png;
    // Flips one bit 5 bytes into the compressed data.
    flipped[idat + 5] ^= 0x40;
    Bytes wide = png;
    // Byte 17 is the second byte of the big-endian width at 16..19, so width 8 becomes 65544.
    wide[16 + 1] = 0x01; // width 0x00010008
    // pngFile writes a 10000 x 1 grey image; withHeight then claims 10000 rows, 10^8 pixels, with
    // only one row of data present, so the refusal has to come from the header.
    const Bytes huge = withHeight(pngFile(10000, 1, 8, 0, Bytes(10000, 0)), 10000); // 10^8 pixels, one row of data
    struct Case {
        const char* name;
        Bytes file;
    } cases[] = {
        {"truncated IDAT", Bytes(png.begin(), png.begin() + long(idat) + 10)},
        {"header only", Bytes(png.begin(), png.begin() + 33)},
        {"flipped IDAT byte", flipped},
        {"side above 65535", wide},
    };
    for (const Case& c : cases) {
        const std::string message = headerError(c.file, io::FILEFORMAT_PNG);
        // The message must begin with the prefix; it is printed when it does not.
        EXPECT_EQ(0u, message.find(CORRUPTED)) << c.name << ": " << message;
    }
    // The pixel bound is reported rather than the missing rows.
    EXPECT_EQ(TOO_MANY_PIXELS, headerError(huge, io::FILEFORMAT_PNG));
}

TEST(ImageReaderPng, StreamExceptionsPassUnchanged) {
    const Bytes png = rgbPng();
    // Offset 20 lies in the IHDR height and the second offset 4 bytes into the IDAT data, so the
    // stream throws once while the header is read and once while the pixels are decoded, both
    // inside the constructor.
    for (long at : {20L, long(pngChunkData(png, "IDAT")) + 4}) {
        TestStream in(png);
        in.throwAt = at;
        // The stream's own message must come out of the constructor unaltered, not wrapped in the
        // corrupted-file text.
        EXPECT_EQ("boom", thrownMessage<io::IOException>([&] { img::ImageReader reader(&in, io::FILEFORMAT_PNG); }));
    }
}
