/*
 * Tests img::ImageReader's shared operations and its BMP and TGA decoding. The helpers here build
 * BMP variants (OS/2 12-byte headers, bare headers of a chosen size, gradient colour tables) next
 * to the builders from ImageTestUtil. Each test wraps the file in a TestStream, constructs or
 * resets a reader, and checks the format, palette, surface count and pixels from readAs or
 * readSurface. Shared checks cover the static readers (readFully, readColorMap, the little-endian
 * getters), the one-surface rule, the pixel bound before any pixel is read, and clipping to the
 * caller's rectangle on every delivery path. Refusals are matched by the exact exception text.
 */
#include "ImageTestUtil.h"

#include <img/ImageReader.h>
#include <io/IOException.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace imgtest;
typedef gr::SurfaceFormat SF;

namespace {

// Prefix of the corrupted-file errors; cases append their own detail.
const std::string CORRUPTED = "Corrupted image file test-image: ";

/** Repeats a byte pattern n times. */
Bytes repeat(const Bytes& pattern, int n) {
    Bytes out;
    for (int i = 0; i < n; ++i)
        out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    // Joins the parts in order, mostly a header followed by its pixel bytes.
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

/** A 12-byte (OS/2) header bitmap. */
Bytes os2Bmp(int width, int height, int bitsPerPixel, const Bytes& colourTable, const Bytes& rows) {
    // 14-byte file header plus 12-byte OS/2 header plus the colour table, so the rows start at
    // dataOffset.
    const uint32_t dataOffset = 14 + 12 + uint32_t(colourTable.size());
    ByteWriter w;
    // 0x4D42 written little-endian yields the bytes 'B', 'M'; then the file size, a reserved zero
    // and the data offset.
    w.u16(0x4D42).u32(dataOffset + uint32_t(rows.size())).u32(0).u32(dataOffset);
    // The 12-byte header keeps width and height in 16 bits, one plane, then bits per pixel; its
    // colour table entries are 3 bytes each, as Os2Header uses.
    w.u32(12).u16(width).u16(height).u16(1).u16(bitsPerPixel);
    return w.bytes(colourTable).bytes(rows).data();
}

/** A BMP whose information header has the given size and zero fields after the size. */
Bytes bmpWithHeaderSize(uint32_t size) {
    ByteWriter w;
    // No pixel data: the file size is zero and the data offset points just past the header.
    w.u16(0x4D42).u32(0).u32(0).u32(14 + size).u32(size);
    // size - 4 because the size field itself takes 4 bytes; every later field, including bits per
    // pixel and compression, reads as zero.
    return w.fill(size - 4, 0).data();
}

/** The 16-entry colour table (b, g, r, 0) with entry i = (i, 2i, 3i). */
Bytes gradientTable(int entries) {
    ByteWriter w;
    for (int i = 0; i < entries; ++i)
        w.u8(i).u8(2 * i).u8(3 * i).u8(0);
    return w.data();
}

/** Entry i of gradientTable as "A8R8G8B8". */
uint32_t gradientColour(uint32_t i) {
    // Red 3i, green 2i and blue i, each masked to a byte, under alpha 0xFF: i = 1 gives
    // 0xFF030201, i = 15 gives 0xFF2D1E0F.
    return 0xFF000000u | (3 * i & 0xFF) << 16 | (2 * i & 0xFF) << 8 | (i & 0xFF);
}

} // namespace

// --- shared operations --------------------------------------------------------------

TEST(ImageReader, UnknownFileKindsAreUnsupported) {
    for (io::FileFormat fmt : {io::FILEFORMAT_UNKNOWN, io::FILEFORMAT_WAV, io::FILEFORMAT_JPG, io::FILEFORMAT_DDS}) {
        // Each of these kinds is refused with the same message, whatever the 100 bytes hold.
        EXPECT_EQ("Unsupported image file format while reading test-image", headerError(Bytes(100, 0), fmt));
    }
}

TEST(ImageReader, ReadFullyIsOneReadOfExactlyN) {
    TestStream in({1, 2, 3, 4, 5});
    uint8_t buf[8] = {};
    // The request has to be met by one stream read.
    img::ImageReader::readFully(&in, buf, 3);
    EXPECT_EQ(1, in.reads);
    EXPECT_EQ(3, buf[2]);
    // Only 2 bytes remain after the first 3, so asking for 10 fails and the count appears in the
    // message.
    EXPECT_EQ("Failed to read 10 bytes from test-image",
              thrownMessage<io::IOException>([&] { img::ImageReader::readFully(&in, buf, 10); }));

    // A stream that delivers less per read fails even though more would follow.
    TestStream trickle({1, 2, 3, 4});
    // Each read yields at most one byte, so a request of 2 cannot be met by one read.
    trickle.maxRead = 1;
    EXPECT_EQ("Failed to read 2 bytes from test-image",
              thrownMessage<io::IOException>([&] { img::ImageReader::readFully(&trickle, buf, 2); }));
}

TEST(ImageReader, ReadColorMapStoresBytes2103) {
    struct Case {
        int bytesPerEntry;
        Bytes file;
        Bytes stored;
    } cases[] = {
        {1, {9}, {0, 0, 9, 0}},
        {2, {1, 2}, {0, 2, 1, 0}},
        {3, {10, 20, 30}, {30, 20, 10, 0}},
        {4, {10, 20, 30, 40}, {30, 20, 10, 40}},
    };
    // Each entry widens to 4 bytes: stored byte 0 takes file byte 2, byte 1 takes byte 1, byte 2
    // takes byte 0, byte 3 takes byte 3, and positions the entry lacks are zero; a 2-byte entry
    // (1,2) stores 0,2,1,0 and a 1-byte entry 9 stores 0,0,9,0.
    for (const Case& c : cases) {
        // Two identical entries show that the second lands at offset 4.
        TestStream in(concat({c.file, c.file}));
        uint8_t out[8];
        // 0xEE marks unwritten bytes, so the expected zeros prove every output byte is set.
        std::memset(out, 0xEE, sizeof out);
        img::ImageReader::readColorMap(&in, c.bytesPerEntry, 2, out);
        EXPECT_EQ(c.stored, Bytes(out, out + 4)) << c.bytesPerEntry;
        EXPECT_EQ(c.stored, Bytes(out + 4, out + 8)) << c.bytesPerEntry;
    }
}

TEST(ImageReader, LittleEndianFields) {
    const uint8_t b[] = {0x01, 0x02, 0x03, 0x04, 0xFF};
    EXPECT_EQ(0x0201u, img::ImageReader::getUInt16LE(b, 0));
    // Four bytes from offset 1, 02 03 04 FF, assemble to 0xFF040302.
    EXPECT_EQ(0xFF040302u, img::ImageReader::getUInt32LE(b, 1));
}

TEST(ImageReader, NoSurfaceLeft) {
    img::ImageReader empty;
    uint8_t pixel[4];
    // A default reader has no stream and an empty name, so the message ends after "in ".
    EXPECT_EQ("No surface left to read in ",
              thrownMessage<io::IOException>([&] { empty.readSurface(pixel, 4, 1, 1, SF::A8R8G8B8, nullptr, SF()); }));

    // The scanline formats count their one surface as well.
    TestStream in(bmpFile(1, 1, 24, Bytes(), {1, 2, 3, 0}));
    img::ImageReader reader(&in, io::FILEFORMAT_BMP);
    // BMP holds one surface; reading it advances surfaceIndex to 1 and leaves none.
    EXPECT_EQ(1, reader.surfaces());
    EXPECT_EQ(argb(0xFF030201), readAs(reader, SF::A8R8G8B8));
    EXPECT_EQ(1, reader.surfaceIndex());
    EXPECT_EQ("No surface left to read in test-image",
              thrownMessage<io::IOException>([&] { readAs(reader, SF::A8R8G8B8); }));
}

TEST(ImageReader, FailedHeaderLeavesNoSurface) {
    TestStream good(bmpFile(1, 1, 24, Bytes(), {1, 2, 3, 0}));
    img::ImageReader reader(&good, io::FILEFORMAT_BMP);
    TestStream bad({'B', 'M'});
    // Only the two signature bytes are present, so the header read throws.
    EXPECT_THROW(reader.reset(&bad, io::FILEFORMAT_BMP), io::IOException);
    // The failed reset must not leave the previous file's surface readable.
    EXPECT_EQ(0, reader.surfaces());
    EXPECT_THROW(readAs(reader, SF::A8R8G8B8, 1, 1), io::IOException);
}

// Whole 8-bit pictures of every format, at the pixel bound (2048 x 1024) and one column over:
// the one at the bound reads; the larger is refused from its header, naming it and the bound,
// before a byte of its pixels is read (a read that reaches them throws "boom").
TEST(ImageReader, APictureOverThePixelBoundIsRefusedBeforeItsPixels) {
    const struct {
        const char* name;
        std::function<Bytes(int w, int h)> picture; // of no pixels: the header alone
    } cases[] = {
        {"picture.bmp",
         [](int w, int h) { return bmpFile(w, h, 8, gradientTable(256), Bytes(size_t((w + 3) / 4 * 4) * h, 7)); }},
        {"picture.tga",
         [](int w, int h) { return concat({tgaHeader(0, 0, 3, 0, 0, 0, w, h, 8, 0), Bytes(size_t(w) * h, 7)}); }},
        {"picture.ntx", [](int w, int h) { return ntxFile(259, w, h, SF::L8, 0, 0, Bytes(size_t(w) * h, 7)); }},
        {"picture.pvr", [](int w, int h) { return pvrFile(w, h, 0, 22, 8, 1, Bytes(size_t(w) * h, 7)); }},
        {"picture.png", [](int w, int h) { return pngFile(w, h, 8, 0, Bytes(size_t(w) * h, 7)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The format is guessed from the case's file extension.
        const io::FileFormat format = io::guessFileFormat(c.name);
        // 2048 x 1024 = 2,097,152 pixels lies exactly on the bound and must read in full, 4 bytes
        // per pixel.
        TestStream fits(c.picture(2048, 1024));
        img::ImageReader reader(&fits, format);
        EXPECT_EQ(size_t(2048 * 1024 * 4), readAs(reader, SF::A8R8G8B8).size());

        const Bytes over = c.picture(2049, 1024);
        TestStream in(over);
        // Pixel bytes begin at the IDAT data for PNG and right after the header, and any colour
        // table, for the others, which is what picture(0, 0) holds; a read going past the first
        // pixel byte throws "boom" instead of the expected message.
        in.throwAt = long(format == io::FILEFORMAT_PNG ? pngChunkData(over, "IDAT") : c.picture(0, 0).size()) + 1;
        // 2049 x 1024 is 1024 pixels over the bound.
        EXPECT_EQ(TOO_MANY_PIXELS, thrownMessage<io::IOException>([&] { img::ImageReader refused(&in, format); }));
    }
}

TEST(ImageReader, DeliversAtMostTheCallersRectangle) {
    // 4 x 3, 24 bits, top-down: pixel (x, y) = (x, y, 7).
    ByteWriter pixels;
    // Bytes blue 7, green y, red x, so the first byte of every delivered pixel is 7, never 0xCD.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.u8(7).u8(y).u8(x);
    // Type 2 uncompressed, 24 bits, descriptor 0x20 for top-down rows.
    const Bytes file = concat({tgaHeader(0, 0, 2, 0, 0, 0, 4, 3, 24, 0x20), pixels.data()});
    for (SF format : {SF(SF::R8G8B8), SF(SF::A8R8G8B8)}) {
        // 3 for R8G8B8, 4 for A8R8G8B8.
        const int bytes = format.bitsPerPixel() / 8;
        TestStream small(file);
        img::ImageReader reader(&small, io::FILEFORMAT_TGA);
        // In a 2 x 2 read, row 1 begins at 2 * bytes and must hold stored pixel (0, 1), data bytes
        // 12..14 (4 pixels of 3 bytes per row); only the three colour bytes, ordered blue, green,
        // red in both formats, are compared.
        const Bytes part = readAs(reader, format, 2, 2);
        EXPECT_EQ(Bytes(part.begin() + 2 * bytes, part.begin() + 2 * bytes + 3),
                  Bytes(pixels.data().begin() + 12, pixels.data().begin() + 15));

        // A larger rectangle keeps what lies outside the surface.
        TestStream large(file);
        img::ImageReader reader2(&large, io::FILEFORMAT_TGA);
        // The 6 x 5 buffer starts filled with 0xCD and has a pitch of 6 pixels.
        std::vector<uint8_t> buffer(size_t(6 * 5 * bytes), 0xCD);
        reader2.readSurface(buffer.data(), 6 * bytes, 6, 5, format, nullptr, SF());
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(x < 4 && y < 3, buffer[size_t((y * 6 + x) * bytes)] != 0xCD) << x << "," << y;
    }
}

TEST(ImageReader, EveryPathDeliversAtMostTheCallersRectangle) {
    // 5 x 4 pictures through each delivery path. A smaller rectangle gets the
    // top-left part of the whole delivery; a larger one keeps the rest.
    const int W = 5, H = 4;
    Bytes rgba, indices, palette, rle;
    for (int i = 0; i < W * H; ++i) {
        rgba.insert(rgba.end(), {uint8_t(i * 9 + 1), uint8_t(i * 5 + 2), uint8_t(200 - i), uint8_t(i * 13)});
        // Steps of 7 modulo 16 reach all 16 palette entries within the first 16 pixels.
        indices.push_back(uint8_t((i * 7) % 16));
    }
    for (int i = 0; i < 16; ++i)
        palette.insert(palette.end(), {uint8_t(i * 17), uint8_t(0x80 | i)});
    for (int y = 0; y < H; ++y) {
        // A header byte of W - 1 with the top bit clear is a raw packet of W pixels, so each row
        // is one packet followed by its 4-byte pixels.
        rle.push_back(W - 1); // one raw packet per row
        rle.insert(rle.end(), rgba.begin() + y * W * 4, rgba.begin() + (y + 1) * W * 4);
    }
    // One file serves three cases, read as the palette's own format, as indices and converted to
    // A8R8G8B8.
    const Bytes paletted = ntxFile(260, W, H, SF::R5G6B5, 16, 0, concat({palette, indices}));
    struct Case {
        const char* name;
        Bytes file;
        io::FileFormat fileFormat;
        SF format;
    } cases[] = {
        {"bmp", bmpFile(W, H, 32, Bytes(), rgba), io::FILEFORMAT_BMP, SF::A8B8G8R8},
        {"tga rle", concat({tgaHeader(0, 0, 10, 0, 0, 0, W, H, 32, 0), rle}), io::FILEFORMAT_TGA, SF::A8R8G8B8},
        {"ntx stored", ntxFile(260, W, H, SF::A8B8G8R8, 0, 0, rgba), io::FILEFORMAT_NTX, SF::A8B8G8R8},
        {"ntx palette", paletted, io::FILEFORMAT_NTX, SF::R5G6B5},
        {"ntx indices", paletted, io::FILEFORMAT_NTX, SF::P8},
        {"ntx converted", paletted, io::FILEFORMAT_NTX, SF::A8R8G8B8},
        {"png", pngFile(W, H, 8, 6, rgba), io::FILEFORMAT_PNG, SF::A8B8G8R8},
        {"pvr", pvrFile(W, H, 0, 18, 32, 1, rgba), io::FILEFORMAT_PVR, SF::R5G6B5},
    };
    // Narrower and shorter, full width but shorter, larger both ways, and zero width.
    const std::pair<int, int> rectangles[] = {{W - 2, H - 1}, {W, H - 2}, {W + 3, H + 2}, {0, H}};
    for (const Case& c : cases) {
        TestStream whole(c.file);
        img::ImageReader reference(&whole, c.fileFormat);
        // The unclipped read of the same file is the reference for every rectangle.
        const Bytes full = readAs(reference, c.format);
        const int bytes = c.format.bitsPerPixel() / 8;
        for (const auto& r : rectangles) {
            TestStream in(c.file);
            img::ImageReader reader(&in, c.fileFormat);
            const Bytes part = readAs(reader, c.format, r.first, r.second);
            for (int y = 0; y < r.second; ++y) {
                for (int x = 0; x < r.first; ++x) {
                    const auto at = part.begin() + (y * r.first + x) * bytes;
                    // Inside the picture the bytes must equal the reference pixel at the same (x,
                    // y); outside they must still read 0xCD, so nothing is written beyond the
                    // surface.
                    const Bytes expected = x < W && y < H ? Bytes(full.begin() + (y * W + x) * bytes,
                                                                  full.begin() + (y * W + x + 1) * bytes)
                                                          : Bytes(size_t(bytes), 0xCD);
                    EXPECT_EQ(expected, Bytes(at, at + bytes))
                        << c.name << " into " << r.first << "x" << r.second << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(ImageReader, WideRowsUseHeapScratch) {
    // 16384 x 4 x 2 bytes is twice the scratch arena.
    const int width = 16384;
    // 131072 bytes: 16384 x 2 pixels of 4 bytes.
    Bytes body(size_t(width) * 4 * 2);
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = uint8_t(i * 7);
    TestStream in(ntxFile(260, width, 2, SF::A8R8G8B8, 0, 0, body));
    img::ImageReader reader(&in, io::FILEFORMAT_NTX);
    // X8R8G8B8 sets byte 3 of every pixel to 0xFF and keeps the colour bytes.
    const Bytes pixels = readAs(reader, SF::X8R8G8B8);
    for (size_t i = 0; i < body.size(); ++i)
        ASSERT_EQ(i % 4 == 3 ? 0xFF : body[i], pixels[i]) << i;
}

// --- BMP ------------------------------------------------------------------------------

TEST(ImageReaderBmp, RowsArePaddedAndBottomUp) {
    // 24 bits, 3 wide: 9 bytes padded to 12.
    const Bytes bottom = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
    const Bytes top = {11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
    // The bottom row is stored first.
    TestStream in(bmpFile(3, 2, 24, Bytes(), concat({bottom, top})));
    img::ImageReader reader(&in, io::FILEFORMAT_BMP);
    EXPECT_EQ(SF::R8G8B8, reader.format().type());
    EXPECT_EQ(SF::UNKNOWN, reader.paletteFormat().type());
    // Top row first with padding dropped: 2 rows of 9 bytes.
    EXPECT_EQ(Bytes({11, 12, 13, 14, 15, 16, 17, 18, 19, 1, 2, 3, 4, 5, 6, 7, 8, 9}), readAs(reader, SF::R8G8B8));
}

TEST(ImageReaderBmp, FourBitRowWidths) {
    struct Case {
        int width;
        int rowBytes;
    } cases[] = {{1, 4}, {8, 4}, {9, 8}};
    // Rows take half a byte per pixel rounded up to 4 bytes: widths 1 and 8 take 4, width 9 needs
    // 5 and takes 8.
    for (const Case& c : cases) {
        // Two rows; pixel x of the stored row r has index (x + r) % 16.
        Bytes rows;
        for (int r = 0; r < 2; ++r) {
            Bytes row(size_t(c.rowBytes), 0);
            for (int x = 0; x < c.width; ++x)
                row[size_t(x / 2)] |= uint8_t(((x + r) % 16) << (x % 2 ? 0 : 4));
            rows.insert(rows.end(), row.begin(), row.end());
        }
        TestStream in(bmpFile(c.width, 2, 4, gradientTable(16), rows));
        img::ImageReader reader(&in, io::FILEFORMAT_BMP);
        EXPECT_EQ(SF::P4, reader.format().type());
        const Bytes pixels = readAs(reader, SF::A8R8G8B8);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const int i = (x + 1 - y) % 16; // destination row 0 is stored row 1
                EXPECT_EQ(argb(gradientColour(uint32_t(i))),
                          Bytes(pixels.begin() + (y * c.width + x) * 4, pixels.begin() + (y * c.width + x + 1) * 4))
                    << c.width << ": " << x << "," << y;
            }
        }
    }
}

TEST(ImageReaderBmp, ColourTableSizes) {
    struct Case {
        uint32_t colorsUsed;
        int entries;
    } cases[] = {{0, 256}, {16, 16}, {256, 256}};
    for (const Case& c : cases) {
        // The one pixel holds the last index, entries - 1; colorsUsed 0 stands for a full
        // 256-entry table.
        TestStream in(bmpFile(1, 1, 8, gradientTable(c.entries), {uint8_t(c.entries - 1), 0, 0, 0}, c.colorsUsed));
        img::ImageReader reader(&in, io::FILEFORMAT_BMP);
        EXPECT_EQ(SF::P8, reader.format().type());
        EXPECT_EQ(SF::X8B8G8R8, reader.paletteFormat().type());
        const uint8_t* palette = static_cast<const uint8_t*>(reader.paletteData());
        // Entries are stored red, green, blue, reserved; the rest stays zero.
        EXPECT_EQ(Bytes({3, 2, 1, 0}), Bytes(palette + 4, palette + 8));
        for (int i = c.entries; i < 256; ++i)
            EXPECT_EQ(0u, img::ImageReader::getUInt32LE(palette, i * 4)) << c.colorsUsed << ": " << i;
        // With 16 entries, index 15 reads as 0xFF2D1E0F.
        EXPECT_EQ(argb(gradientColour(uint32_t(c.entries - 1))), readAs(reader, SF::A8R8G8B8));
    }
}

TEST(ImageReaderBmp, PixelFormats) {
    // One entry: blue 10, green 20, red 30, reserved 0.
    const Bytes table = {10, 20, 30, 0};
    struct Case {
        int bitsPerPixel;
        Bytes row;
        Bytes table;
        SF format;
        uint32_t argbPixel;
    } cases[] = {
        {32, {1, 2, 3, 0x7F}, Bytes(), SF::X8R8G8B8, 0xFF030201}, // the fourth byte is ignored
        {24, {1, 2, 3, 0}, Bytes(), SF::R8G8B8, 0xFF030201},
        {16, {0xFF, 0x7F, 0, 0}, Bytes(), SF::R5G5B5, 0xFFF8F8F8},
        {8, {0, 0, 0, 0}, table, SF::P8, 0xFF1E140A}, // blue 10, green 20, red 30
        {4, {0, 0, 0, 0}, table, SF::P4, 0xFF1E140A},
    };
    // Worked case: the 16-bit pixel 0x7FFF has 31 in each 5-bit field, which comes out as 31 << 3
    // = 0xF8; the 8- and 4-bit pixels are index 0, giving 0xFF1E140A.
    for (const Case& c : cases) {
        // colorsUsed is 1 when a table is given, 0 otherwise.
        TestStream in(bmpFile(1, 1, c.bitsPerPixel, c.table, c.row, c.table.empty() ? 0 : 1));
        img::ImageReader reader(&in, io::FILEFORMAT_BMP);
        EXPECT_EQ(c.format, reader.format()) << c.bitsPerPixel;
        EXPECT_EQ(argb(c.argbPixel), readAs(reader, SF::A8R8G8B8)) << c.bitsPerPixel;
    }
}

TEST(ImageReaderBmp, Os2Header) {
    Bytes table;
    for (int i = 0; i < 256; ++i)
        table.insert(table.end(), {uint8_t(i), 0, uint8_t(255 - i)});
    TestStream in8(os2Bmp(2, 1, 8, table, {5, 250, 0, 0}));
    img::ImageReader reader8(&in8, io::FILEFORMAT_BMP);
    EXPECT_EQ(SF::P8, reader8.format().type());
    // Pixel 5 gives red 250 and blue 5, pixel 250 gives red 5 and blue 250; the row of 2 pixels is
    // padded to 4 bytes.
    EXPECT_EQ(concat({argb(0xFFFA0005), argb(0xFF0500FA)}), readAs(reader8, SF::A8R8G8B8));

    TestStream in24(os2Bmp(1, 1, 24, Bytes(), {1, 2, 3, 0}));
    img::ImageReader reader24(&in24, io::FILEFORMAT_BMP);
    EXPECT_EQ(argb(0xFF030201), readAs(reader24, SF::A8R8G8B8));
}

TEST(ImageReaderBmp, OnlyLow16BitsOfTheSize) {
    Bytes file = bmpFile(1, 1, 24, Bytes(), {1, 2, 3, 0});
    // Byte 20 is the third byte of the 32-bit width at 18..21; byte 24 likewise raises the height.
    file[14 + 4 + 2] = 1; // width 0x10001
    file[14 + 8 + 2] = 1; // height 0x10001
    TestStream in(file);
    img::ImageReader reader(&in, io::FILEFORMAT_BMP);
    // Only the low 16 bits count, so 0x10001 reads as 1.
    EXPECT_EQ(1, reader.surfaceWidth());
    EXPECT_EQ(1, reader.surfaceHeight());
}

TEST(ImageReaderBmp, Refusals) {
    const Bytes pixel = {0, 0, 0, 0};
    Bytes badId = bmpFile(1, 1, 24, Bytes(), pixel);
    badId[1] = 'X';
    Bytes overlapping = bmpFile(1, 1, 8, gradientTable(2), pixel, 2);
    // 58 points 4 bytes into the two-entry table that starts at 54.
    overlapping[10] = 14 + 40 + 4; // pixel data inside the two-entry colour table
    Bytes overlappingHeader = bmpFile(1, 1, 24, Bytes(), pixel);
    // 20 falls inside the 54 bytes of the file and information headers.
    overlappingHeader[10] = 20;
    struct Case {
        Bytes file;
        std::string message;
    } cases[] = {
        {badId, "BMP test-image header corrupted, id invalid"},
        {bmpWithHeaderSize(11), "BMP test-image header corrupted, header wrong size"},
        {bmpWithHeaderSize(108), "BMP test-image header corrupted, header wrong size"},
        {bmpWithHeaderSize(124), "BMP test-image header corrupted, header wrong size"},
        {bmpWithHeaderSize(20), "BMP test-image header corrupted, invalid compression (0)"},
        {bmpWithHeaderSize(63), "BMP test-image header corrupted, invalid compression (0)"},
        {bmpFile(1, 1, 1, gradientTable(2), pixel), "BMP test-image header corrupted, invalid bits per pixel (1)"},
        {bmpFile(1, 1, 2, Bytes(), pixel), "BMP test-image header corrupted, invalid bits per pixel (2)"},
        {os2Bmp(1, 1, 4, gradientTable(16), pixel), "BMP test-image header corrupted, invalid bits per pixel (4)"},
        {bmpFile(1, 1, 24, Bytes(), pixel, 0, 0, 2), "BMP test-image header corrupted, invalid planes (2)"},
        // Bits per pixel, then planes, then compression.
        {bmpFile(1, 1, 1, Bytes(), pixel, 0, 1, 2), "BMP test-image header corrupted, invalid bits per pixel (1)"},
        {bmpFile(1, 1, 24, Bytes(), pixel, 0, 1, 2), "BMP test-image header corrupted, invalid planes (2)"},
        {bmpFile(1, 1, 8, Bytes(), pixel, 0, 1), "BMP test-image header corrupted, invalid compression (1)"},
        {bmpFile(1, 1, 4, Bytes(), pixel, 0, 2), "BMP test-image header corrupted, invalid compression (2)"},
        {bmpFile(1, 1, 16, Bytes(), pixel, 0, 3), "BMP test-image header corrupted, invalid compression (3)"},
        {bmpFile(1, 1, 8, gradientTable(256), pixel, 300),
         "BMP test-image header corrupted, invalid no of used colors (300)"},
        {bmpFile(1, 1, 8, gradientTable(256), pixel, 4294967295u),
         "BMP test-image header corrupted, invalid no of used colors (4.29497e+09)"},
        {overlapping, CORRUPTED + "pixel data overlaps the colour table"},
        {overlappingHeader, CORRUPTED + "pixel data overlaps the header"},
        {bmpFile(65535, 65535, 24, Bytes(), pixel), TOO_MANY_PIXELS},
        {bmpFile(3, 2, 24, Bytes(), Bytes(12, 0)), "Failed to read 12 bytes from test-image"},
    };
    // Header sizes 11, 108 and 124 fail the size check, while 20 and 63 pass it and fail on the
    // zero compression field. colorsUsed 4294967295 appears in exponent notation. The last case
    // needs 12 bytes per row and has one row, so the second row read fails.
    for (const Case& c : cases) {
        TestStream in(c.file);
        EXPECT_EQ(c.message, thrownMessage<io::IOException>([&] {
                      img::ImageReader reader(&in, io::FILEFORMAT_BMP);
                      readAs(reader, SF::A8R8G8B8);
                  }));
    }
}

// --- TGA ------------------------------------------------------------------------------

TEST(ImageReaderTga, RunLengthPacketsStopAtTheRowEnd) {
    // 100 x 2 pixels of 32 bits: a 128-pixel repeat packet fills row 0 only.
    const Bytes a = {1, 2, 3, 4};
    const Bytes b = {5, 6, 7, 8};
    // 0xFF is a repeat packet of 128 pixels (top bit set, count 127 + 1); only 100 fill row 0 and
    // the rest is not carried into row 1, which the 100-pixel repeat of b fills.
    const Bytes file = concat({tgaHeader(0, 0, 10, 0, 0, 0, 100, 2, 32, 0x20), {0xFF}, a, {0x80 | 99}, b});
    TestStream in(file);
    img::ImageReader reader(&in, io::FILEFORMAT_TGA);
    EXPECT_EQ(SF::A8R8G8B8, reader.format().type());
    EXPECT_EQ(concat({repeat(a, 100), repeat(b, 100)}), readAs(reader, SF::A8R8G8B8));
}

TEST(ImageReaderTga, RawPacketSurplusIsReadAndDropped) {
    // Row of 4: one repeated pixel, then a raw packet of 5 of which 3 fit.
    const Bytes file = concat({tgaHeader(0, 0, 10, 0, 0, 0, 4, 2, 24, 0x20), {0x80, 1, 1, 1},
                               {0x04, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5, 6, 6, 6}, {0x83, 9, 9, 9}});
    TestStream in(file);
    img::ImageReader reader(&in, io::FILEFORMAT_TGA);
    EXPECT_EQ(Bytes({1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}),
              readAs(reader, SF::R8G8B8));
}

TEST(ImageReaderTga, RowOrderFollowsDescriptorBit5) {
    const Bytes rows = {1, 1, 1, 2, 2, 2};
    struct Case {
        int descriptor;
        Bytes delivered;
    } cases[] = {{0, {2, 2, 2, 1, 1, 1}}, {0x20, {1, 1, 1, 2, 2, 2}}, {0x10, {2, 2, 2, 1, 1, 1}}};
    // Descriptor bit 5 set means top-down rows, clear means bottom-up; bit 4 (0x10) leaves the row
    // order alone.
    for (const Case& c : cases) {
        TestStream in(concat({tgaHeader(0, 0, 2, 0, 0, 0, 1, 2, 24, c.descriptor), rows}));
        img::ImageReader reader(&in, io::FILEFORMAT_TGA);
        EXPECT_EQ(c.delivered, readAs(reader, SF::R8G8B8)) << c.descriptor;
    }
}

TEST(ImageReaderTga, PixelDepths) {
    struct Case {
        int depth;
        Bytes pixel;
        SF format;
        uint32_t argbPixel;
    } cases[] = {
        {16, {0xFF, 0xFF}, SF::R5G5B5, 0xFFF8F8F8}, // the top bit is not used
        {16, {0x1F, 0x00}, SF::R5G5B5, 0xFF0000F8},
        {24, {1, 2, 3}, SF::R8G8B8, 0xFF030201},
        {32, {1, 2, 3, 4}, SF::A8R8G8B8, 0x04030201},
        {8, {77}, SF::L8, 0xFF4D4D4D}, // no colour map: grey
    };
    // Type 3 for the grey 8-bit case, type 2 for the truecolour depths; 16-bit pixels are
    // little-endian with 5 bits per channel, so 0x001F is blue 31, shown as 0xF8.
    for (const Case& c : cases) {
        TestStream in(concat({tgaHeader(0, 0, c.depth == 8 ? 3 : 2, 0, 0, 0, 1, 1, c.depth, 0), c.pixel}));
        img::ImageReader reader(&in, io::FILEFORMAT_TGA);
        EXPECT_EQ(c.format, reader.format()) << c.depth;
        EXPECT_EQ(SF::UNKNOWN, reader.paletteFormat().type());
        EXPECT_EQ(argb(c.argbPixel), readAs(reader, SF::A8R8G8B8)) << c.depth;
    }
}

TEST(ImageReaderTga, ColourMaps) {
    struct Case {
        int mapBits;
        Bytes entry;
        Bytes stored; // palette entry 1 as X8B8G8R8 bytes
    } cases[] = {
        {24, {10, 20, 30}, {30, 20, 10, 0}},
        {32, {10, 20, 30, 40}, {30, 20, 10, 40}},
        {16, {0x1F, 0x7C}, {248, 0, 248, 0}}, // x1r5g5b5 red 31, green 0, blue 31
        {15, {0xE0, 0x03}, {0, 248, 0, 0}},
    };
    for (const Case& c : cases) {
        const Bytes zero(c.entry.size(), 0);
        // A 3-byte ID field comes before the map.
        TestStream in(
            concat({tgaHeader(3, 1, 1, 0, 2, c.mapBits, 2, 1, 8, 0x20), {'i', 'd', '!'}, zero, c.entry, {1, 0}}));
        img::ImageReader reader(&in, io::FILEFORMAT_TGA);
        EXPECT_EQ(SF::P8, reader.format().type());
        EXPECT_EQ(SF::X8B8G8R8, reader.paletteFormat().type());
        const uint8_t* palette = static_cast<const uint8_t*>(reader.paletteData());
        // Entry 1 is stored red, green, blue, then the fourth byte: the 16-bit entry 0x7C1F has
        // red 31, green 0 and blue 31, giving 248, 0, 248, while the 15-bit 0x03E0 is green 31.
        EXPECT_EQ(c.stored, Bytes(palette + 4, palette + 8)) << c.mapBits;
        const Bytes pixels = readAs(reader, SF::A8R8G8B8);
        // Pixel 0 uses entry 1; in A8R8G8B8 byte 2 is red, and alpha is 0xFF even where the 32-bit
        // entry carries 40.
        EXPECT_EQ(c.stored[0], pixels[2]) << c.mapBits; // red of pixel 0
        EXPECT_EQ(0xFF, pixels[3]) << c.mapBits;
    }
}

TEST(ImageReaderTga, PaletteIsClearedForEachFile) {
    Bytes fullMap;
    for (int i = 0; i < 256; ++i)
        fullMap.insert(fullMap.end(), {1, 2, 3});
    img::ImageReader reader;
    // The first file fills all 256 entries with the same colour.
    TestStream first(concat({tgaHeader(0, 1, 1, 0, 256, 24, 1, 1, 8, 0), fullMap, {0}}));
    reader.reset(&first, io::FILEFORMAT_TGA);
    // The second file defines two entries, yet its pixel index is 200.
    TestStream second(concat({tgaHeader(0, 1, 1, 0, 2, 24, 1, 1, 8, 0), {4, 5, 6, 4, 5, 6}, {200}}));
    reader.reset(&second, io::FILEFORMAT_TGA);
    // Entry 200 must read as zero colour, so reset cleared the whole palette.
    EXPECT_EQ(argb(0xFF000000), readAs(reader, SF::X8B8G8R8)) << "entry 200 of the earlier file shows through";
}

TEST(ImageReaderTga, Refusals) {
    const Bytes pixel(4, 0);
    const std::string BPP = "Invalid bits per pixel in test-image";
    const std::string LENGTH = "Invalid color map length in test-image";
    const std::string TYPE = "Invalid color map type in test-image";
    struct Case {
        Bytes file;
        std::string message;
    } cases[] = {
        {tgaHeader(0, 2, 2, 0, 0, 0, 1, 1, 24, 0), BPP},
        {tgaHeader(0, 0, 3, 0, 0, 0, 1, 1, 4, 0), BPP},
        {tgaHeader(0, 0, 2, 0, 0, 0, 1, 1, 12, 0), BPP},
        {tgaHeader(0, 0, 2, 0, 0, 0, 1, 1, 24, 0x40), BPP},
        {tgaHeader(0, 0, 2, 0, 0, 0, 1, 1, 24, 0x80), BPP},
        {tgaHeader(0, 0, 2, 0, 0, 0, 1, 1, 0, 0), BPP},
        {tgaHeader(0, 0, 2, 0, 0, 0, 1, 1, 40, 0), BPP},
        {tgaHeader(0, 0, 2, 0, 0, 0, 1, 1, 64, 0), BPP},
        {tgaHeader(0, 0, 10, 0, 0, 0, 1, 1, 0, 0), "RLE Targa (test-image) not supported with 4-bit images"},
        {tgaHeader(0, 1, 1, 0, 257, 24, 1, 1, 8, 0), LENGTH},
        {tgaHeader(0, 1, 1, 1, 2, 24, 1, 1, 8, 0), LENGTH},
        {tgaHeader(0, 1, 1, 0, 0, 24, 1, 1, 8, 0), TYPE},
        {tgaHeader(0, 1, 1, 0, 2, 8, 1, 1, 8, 0), TYPE},
        {tgaHeader(0, 1, 1, 0, 2, 40, 1, 1, 8, 0), TYPE},
        {tgaHeader(0, 0, 2, 0, 0, 0, 65535, 65535, 24, 0), TOO_MANY_PIXELS},
        {concat({tgaHeader(0, 0, 2, 0, 0, 0, 2, 1, 24, 0), {1, 2, 3}}), "Failed to read 6 bytes from test-image"},
        {concat({tgaHeader(0, 0, 10, 0, 0, 0, 2, 1, 24, 0), {0x01, 1, 2, 3}}),
         "Failed to read 3 bytes from test-image"},
        {concat({tgaHeader(0, 0, 10, 0, 0, 0, 2, 1, 24, 0)}), "Failed to read 1 bytes from test-image"},
        {concat({tgaHeader(0, 1, 1, 0, 2, 24, 1, 1, 8, 0), {1, 2, 3}}), "Failed to read 3 bytes from test-image"},
    };
    // Truncations: a 2 x 1 24-bit image needs 6 bytes and has 3; the raw RLE packet 0x01 announces
    // 2 pixels but carries one, so the next 3-byte read fails; an RLE file without data fails on
    // its first packet byte; a two-entry 24-bit map has 3 of its 6 bytes, so the read of the
    // second entry fails.
    for (const Case& c : cases) {
        // Four extra zero bytes keep missing pixels from masking a header refusal.
        TestStream in(concat({c.file, pixel}));
        // The pixel bytes after each header only matter to the truncation cases.
        TestStream exact(c.file);
        // rfind with position 0 tests whether the message starts with "Failed".
        const bool truncation = c.message.rfind("Failed", 0) == 0;
        EXPECT_EQ(c.message, thrownMessage<io::IOException>([&] {
                      img::ImageReader reader(truncation ? &exact : &in, io::FILEFORMAT_TGA);
                      readAs(reader, SF::A8R8G8B8);
                  }));
    }
}
