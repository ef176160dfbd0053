/*
 * These tests check img::ImageReader on NTX and PVR files built in memory with ntxFile and pvrFile
 * and served through TestStream, which counts reads and can hide its length. pattern gives
 * repeatable pseudo-random bytes for each seed, and PalettedImage pairs a 16-entry two-byte
 * palette with its indices, so reads through the palette can be predicted. The NTX tests cover
 * versions, single-read copies, palette paths, compressed bodies and word counts. The PVR tests
 * cover mip chains, PVRTC minimum level sizes, cube maps, pixel type codes and ETC1. Every refusal
 * is checked against its exact message.
 */
#include "ImageTestUtil.h"

#include <img/ImageReader.h>
#include <io/IOException.h>
#include <lang/Exception.h>

#include <gtest/gtest.h>

using namespace imgtest;
typedef gr::SurfaceFormat SF;

namespace {

// Messages name the stream test-image, which is how TestStream appears in every expected error.
const std::string CORRUPTED = "Corrupted image file test-image: ";

// The seed is mixed into the starting state, so each seed gives its own sequence, and the same n
// and seed always give the same bytes.
Bytes pattern(size_t n, int seed) {
    Bytes out(n);
    uint32_t x = uint32_t(seed) * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are kept because the lowest bits of a power-of-two linear congruential
        // sequence repeat with short periods.
        out[i] = uint8_t(x >> 16);
    }
    return out;
}

// NTX bodies in these tests are the palette first and then the indices, which is why palette is
// passed as a.
Bytes concat(const Bytes& a, const Bytes& b) {
    Bytes out = a;
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

/** A 16-entry "R5G6B5" palette and w x h indices below 16. */
struct PalettedImage {
    Bytes palette;
    Bytes indices;

    // 32 pattern bytes make 16 entries of 2 bytes each.
    PalettedImage(int w, int h) : palette(pattern(32, 7)), indices(pattern(size_t(w * h), 8)) {
        // The mask keeps every index from 0 to 15, so each one lands on a palette entry.
        for (uint8_t& i : indices)
            i &= 15;
    }

    // The result is what a read as R5G6B5 must give: index 3, for example, becomes palette bytes 6
    // and 7.
    Bytes expanded() const {
        Bytes out;
        for (uint8_t i : indices)
            out.insert(out.end(), palette.begin() + i * 2, palette.begin() + i * 2 + 2);
        return out;
    }
};

} // namespace

// --- NTX ------------------------------------------------------------------------------

TEST(ImageReaderNtx, Versions) {
    const Bytes pixels = pattern(32, 1);
    for (int version : {259, 260}) {
        TestStream in(ntxFile(version, 4, 2, SF::A8R8G8B8, 0, 0, pixels));
        img::ImageReader reader(&in, io::FILEFORMAT_NTX);
        EXPECT_EQ(pixels, readAs(reader, SF::A8R8G8B8)) << version;
    }
    // 258 and 261 sit just outside the accepted range, and 0 is far outside it.
    for (int version : {258, 261, 0}) {
        EXPECT_EQ("NTX file test-image has incorrect version (" + std::to_string(version) +
                      ", expected to be from 259 to 260",
                  headerError(ntxFile(version, 4, 2, SF::A8R8G8B8, 0, 0, pixels), io::FILEFORMAT_NTX));
    }
}

TEST(ImageReaderNtx, StoredFormatInOneRead) {
    // 4 x 2 "A8R8G8B8": the first 16 bytes are the top row.
    const Bytes pixels = pattern(32, 2);
    // Flags 0 and 1 both store the pixels as they are, so both take the single-read path.
    for (int flags : {0, 1}) {
        TestStream in(ntxFile(259, 4, 2, SF::A8R8G8B8, 0, flags, pixels));
        img::ImageReader reader(&in, io::FILEFORMAT_NTX);
        EXPECT_EQ(SF::A8R8G8B8, reader.format().type());
        EXPECT_EQ(SF::UNKNOWN, reader.paletteFormat().type());
        EXPECT_EQ(1, reader.surfaces());
        EXPECT_EQ(1, reader.mipLevels());
        // The header reads are counted before the pixel read, so only pixel reads add to the
        // total.
        const int headerReads = in.reads;
        EXPECT_EQ(pixels, readAs(reader, SF::A8R8G8B8));
        // Exactly one more read happens: same format and a packed pitch allow the whole surface to
        // be copied at once.
        EXPECT_EQ(headerReads + 1, in.reads);
    }
    // Another format or pitch goes row by row.
    TestStream in(ntxFile(259, 4, 2, SF::A8R8G8B8, 0, 0, pixels));
    img::ImageReader reader(&in, io::FILEFORMAT_NTX);
    // X8R8G8B8 differs from the stored format, so pixels are converted; the expectation shows the
    // fourth byte of each pixel comes back as 0xFF and the other bytes are copied.
    const Bytes x8 = readAs(reader, SF::X8R8G8B8);
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(i % 4 == 3 ? 0xFF : pixels[i], x8[i]);
}

TEST(ImageReaderNtx, PaletteFastPaths) {
    const PalettedImage image(7, 40);
    const Bytes file = ntxFile(260, 7, 40, SF::R5G6B5, 16, 0, concat(image.palette, image.indices));

    TestStream in(file);
    img::ImageReader reader(&in, io::FILEFORMAT_NTX);
    EXPECT_EQ(SF::P8, reader.format().type());
    EXPECT_EQ(SF::R5G6B5, reader.paletteFormat().type());
    const int headerReads = in.reads;
    EXPECT_EQ(image.expanded(), readAs(reader, SF::R5G6B5));
    // With rows of 7 indices, each read of 16 rows takes 112 bytes and the last takes 56.
    EXPECT_EQ(headerReads + 3, in.reads) << "40 rows of indices come in reads of 16, 16 and 8 rows";

    TestStream raw(file);
    img::ImageReader indices(&raw, io::FILEFORMAT_NTX);
    // Asking for P8 returns the stored indices without going through the palette.
    EXPECT_EQ(image.indices, readAs(indices, SF::P8));

    // Any other format is converted through the palette.
    TestStream converted(file);
    img::ImageReader argbReader(&converted, io::FILEFORMAT_NTX);
    const Bytes argb8 = readAs(argbReader, SF::A8R8G8B8);
    const Bytes expanded = image.expanded();
    for (size_t i = 0; i < image.indices.size(); ++i) {
        const uint32_t c = img::ImageReader::getUInt16LE(expanded.data(), int(i * 2));
        // The expected value leaves the low bits zero rather than copying the top bits down:
        // 0xFFFF becomes 0xFFF8FCF8.
        EXPECT_EQ(argb(0xFF000000u | (c >> 11) << 19 | ((c >> 5) & 63) << 10 | (c & 31) << 3),
                  Bytes(argb8.begin() + long(i) * 4, argb8.begin() + long(i) * 4 + 4));
    }
}

TEST(ImageReaderNtx, PaletteEntrySizes) {
    struct Case {
        SF format;
        int entryBytes;
    } cases[] = {{SF::L8, 1}, {SF::A8L8, 2}, {SF::R8G8B8, 3}, {SF::X8B8G8R8, 4}};
    for (const Case& c : cases) {
        const Bytes palette = pattern(size_t(c.entryBytes) * 4, 3);
        const Bytes indices = {3, 2, 1, 0, 0, 1};
        TestStream in(ntxFile(259, 3, 2, c.format.type(), 4, 0, concat(palette, indices)));
        img::ImageReader reader(&in, io::FILEFORMAT_NTX);
        Bytes expected;
        // Index i takes bytes i × size to (i + 1) × size; for R8G8B8, index 3 is palette bytes 9
        // to 11.
        for (uint8_t i : indices)
            expected.insert(expected.end(), palette.begin() + i * c.entryBytes,
                            palette.begin() + (i + 1) * c.entryBytes);
        EXPECT_EQ(expected, readAs(reader, c.format)) << c.entryBytes;
    }
}

TEST(ImageReaderNtx, CompressedBodies) {
    const PalettedImage image(33, 21);
    // 32 + 33 × 21 = 725 bytes.
    const Bytes body = concat(image.palette, image.indices); // odd length: the last word is padded
    // 300 × 300 × 4 = 360000 bytes.
    const Bytes big = pattern(300 * 300 * 4, 4);             // several 64 KiB chunks of compressed data
    struct Case {
        const char* name;
        Bytes file;
        SF read;
        Bytes expected;
    } cases[] = {
        {"palette", ntxFile(260, 33, 21, SF::R5G6B5, 16, 2, body), SF::R5G6B5, image.expanded()},
        {"palette flags 3", ntxFile(260, 33, 21, SF::R5G6B5, 16, 3, body), SF::P8, image.indices},
        {"true colour", ntxFile(259, 300, 300, SF::A8B8G8R8, 0, 2, big), SF::A8B8G8R8, big},
    };
    for (const Case& c : cases) {
        // Each body must read the same whether or not the stream reports its length.
        for (bool knownLength : {true, false}) {
            TestStream in(c.file);
            in.knownLength = knownLength;
            img::ImageReader reader(&in, io::FILEFORMAT_NTX);
            EXPECT_EQ(c.expected, readAs(reader, c.read)) << c.name << " " << knownLength;
        }
    }
}

TEST(ImageReaderNtx, CompressedWordCounts) {
    const Bytes pixels = pattern(4 * 4 * 2, 5); // 4 x 4 "R5G6B5": 16 words
    // The last argument overrides the declared word count; 17 is one more than 16 words.
    EXPECT_EQ(CORRUPTED + "NTX word count larger than the image",
              headerError(ntxFile(259, 4, 4, SF::R5G6B5, 0, 2, pixels, 17), io::FILEFORMAT_NTX));
    // The largest 32-bit count must also be refused and must not wrap in the size check.
    EXPECT_EQ(CORRUPTED + "NTX word count larger than the image",
              headerError(ntxFile(259, 4, 4, SF::R5G6B5, 0, 2, pixels, 0xFFFFFFFFll), io::FILEFORMAT_NTX));
    // Each word takes at least one bit: a few bytes cannot stand for a 1024 x 1024 body.
    EXPECT_EQ(CORRUPTED + "NTX word count larger than its compressed data",
              headerError(ntxFile(259, 1024, 1024, SF::R5G6B5, 0, 2, pixels, 1024 * 1024), io::FILEFORMAT_NTX));

    // Fewer words than the rows need: the rows run out.
    TestStream in(ntxFile(259, 4, 4, SF::R5G6B5, 0, 2, Bytes(pixels.begin(), pixels.begin() + 24)));
    img::ImageReader reader(&in, io::FILEFORMAT_NTX);
    EXPECT_EQ("Failed to read 32 bytes from ByteArrayInputStream",
              thrownMessage<io::IOException>([&] { readAs(reader, SF::R5G6B5); }));
}

TEST(ImageReaderNtx, Refusals) {
    // 64 zero bytes are more than any 2 × 2 case needs, so only the format and palette fields
    // decide the outcome.
    const Bytes body(64, 0);
    const std::string FORMAT = CORRUPTED + "unsupported NTX pixel format";
    const std::string PALETTE = CORRUPTED + "unsupported NTX palette";
    struct Case {
        Bytes file;
        std::string message;
    } cases[] = {
        {ntxFile(259, 2, 2, SF::UNKNOWN, 0, 0, body), FORMAT},
        {ntxFile(259, 2, 2, SF::P4, 0, 0, body), FORMAT},
        {ntxFile(259, 2, 2, SF::DXT1, 0, 0, body), FORMAT},
        {ntxFile(259, 2, 2, SF::RGBA_PVRTC_GL_4BPP, 0, 0, body), FORMAT},
        {ntxFile(259, 2, 2, SF::ETC1_RGB_4BPP, 0, 0, body), FORMAT},
        {ntxFile(259, 2, 2, 44, 0, 0, body), FORMAT},
        {ntxFile(259, 2, 2, 0xFFFF, 0, 0, body), FORMAT},
        {ntxFile(259, 2, 2, SF::R5G6B5, 257, 0, body), PALETTE},
        {ntxFile(259, 2, 2, SF::P8, 16, 0, body), PALETTE},
        {ntxFile(259, 2, 2, SF::R16F, 16, 0, body), PALETTE},
        {ntxFile(259, 2, 2, SF::A16B16G16R16F, 16, 0, body), PALETTE},
        {ntxFile(259, 2, 2, SF::A32B32G32R32F, 1, 0, body), PALETTE},
        {ntxFile(259, 65535, 65535, SF::L8, 0, 0, body), TOO_MANY_PIXELS},
        {Bytes(10, 0x03), "Failed to read 14 bytes from test-image"},
        {ntxFile(259, 2, 2, SF::R5G6B5, 16, 0, Bytes(31, 0)), "Failed to read 32 bytes from test-image"},
        {Bytes(16, 0), "NTX file test-image has incorrect version (0, expected to be from 259 to 260"},
    };
    // The cases are unsupported pixel codes, a palette of 257 entries or a palette with these
    // formats, a 65535-square picture, a header cut below 14 bytes, a 32-byte palette given 31
    // bytes, and version 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.message, headerError(c.file, io::FILEFORMAT_NTX));

    // Rows cut short, and a compressed body without its word count.
    TestStream rows(ntxFile(259, 2, 2, SF::R5G6B5, 0, 0, Bytes(7, 0)));
    img::ImageReader reader(&rows, io::FILEFORMAT_NTX);
    EXPECT_EQ("Failed to read 4 bytes from test-image",
              thrownMessage<io::IOException>([&] { readAs(reader, SF::A8R8G8B8); }));
    const Bytes header = ntxFile(259, 2, 2, SF::R5G6B5, 0, 2, Bytes(8, 0));
    // Cutting at 16 bytes drops the 4-byte word count that a flags-2 header needs, so the header
    // is refused.
    EXPECT_EQ("Failed to read 4 bytes from test-image",
              headerError(Bytes(header.begin(), header.begin() + 16), io::FILEFORMAT_NTX));
}

TEST(ImageReaderNtx, WideFormatsRead) {
    // 128-bit float pixels are whole bytes: stored and delivered as they are.
    const Bytes pixels = pattern(3 * 2 * 16, 6);
    TestStream in(ntxFile(259, 3, 2, SF::A32B32G32R32F, 0, 0, pixels));
    img::ImageReader reader(&in, io::FILEFORMAT_NTX);
    EXPECT_EQ(pixels, readAs(reader, SF::A32B32G32R32F));
}

// --- PVR ------------------------------------------------------------------------------

TEST(ImageReaderPvr, MipChain) {
    // 256 x 128 "A8B8G8R8" with 8 levels below the top; level m is filled with m.
    Bytes data;
    for (int m = 0; m <= 8; ++m)
        data.insert(data.end(), size_t(std::max(1, 256 >> m) * std::max(1, 128 >> m) * 4), uint8_t(m));
    TestStream in(pvrFile(256, 128, 8, 18, 32, 1, data));
    img::ImageReader reader(&in, io::FILEFORMAT_PVR);
    EXPECT_EQ(SF::A8B8G8R8, reader.format().type());
    EXPECT_EQ(9, reader.mipLevels());
    EXPECT_EQ(9, reader.surfaces());
    EXPECT_FALSE(reader.cubeMap());
    // Each read moves to the next level, and the size reported before a read is that of the level
    // about to be read.
    for (int m = 0; m <= 8; ++m) {
        EXPECT_EQ(std::max(1, 256 >> m), reader.surfaceWidth());
        EXPECT_EQ(std::max(1, 128 >> m), reader.surfaceHeight());
        const Bytes level = readAs(reader, SF::A8B8G8R8);
        EXPECT_TRUE(std::all_of(level.begin(), level.end(), [m](uint8_t b) { return b == m; })) << m;
    }
    EXPECT_EQ(1, reader.surfaceWidth());
    // The ninth read has no level left and throws.
    EXPECT_THROW(readAs(reader, SF::A8B8G8R8), io::IOException);
}

TEST(ImageReaderPvr, PvrtcLevelsKeepTheirMinimumSize) {
    // 64 x 64 RGBA PVRTC 4 bits with 6 levels below: levels 4 to 6 take 32 bytes each.
    const Bytes data = pattern(2048 + 512 + 128 + 32 + 32 + 32 + 32, 9);
    // In the PixelTypes table, 25 is RGB PVRTC 4 bits and 0x8000 makes it RGBA.
    const uint32_t flags = 25 | 0x8000;
    TestStream in(pvrFile(64, 64, 6, flags, 4, 1, data));
    img::ImageReader reader(&in, io::FILEFORMAT_PVR);
    EXPECT_EQ(SF::RGBA_PVRTC_GL_4BPP, reader.format().type());
    size_t at = 0;
    for (int m = 0; m <= 6; ++m) {
        // Asked for another format, nothing is written.
        if (m == 2) {
            const Bytes untouched = readAs(reader, SF::A8R8G8B8);
            EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint8_t b) { return b == 0xCD; }));
            // Level 2 is 16 × 16 at 4 bits, 128 bytes; the reader still moves past it, so at skips
            // it by hand.
            at += 128;
            continue;
        }
        const Bytes level = readAs(reader, reader.format());
        EXPECT_EQ(Bytes(data.begin() + long(at), data.begin() + long(at + level.size())), level) << m;
        at += level.size();
    }
    // Every byte of data has been consumed, the padded levels included.
    EXPECT_EQ(data.size(), at);

    EXPECT_EQ(CORRUPTED + "PVR file shorter than its surfaces",
              headerError(pvrFile(64, 64, 6, flags, 4, 1, Bytes(data.begin(), data.end() - 1)), io::FILEFORMAT_PVR));
}

TEST(ImageReaderPvr, CubeMap) {
    const Bytes data = pattern(6 * 4 * 4 * 2, 10);
    // 19 reads as R5G6B5, and 0x1000 marks the file as a cube map; each face is 4 × 4 × 2 = 32
    // bytes.
    TestStream in(pvrFile(4, 4, 0, 19 | 0x1000, 16, 6, data));
    img::ImageReader reader(&in, io::FILEFORMAT_PVR);
    EXPECT_TRUE(reader.cubeMap());
    EXPECT_EQ(6, reader.surfaces());
    EXPECT_EQ(1, reader.mipLevels());
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(Bytes(data.begin() + face * 32, data.begin() + face * 32 + 32), readAs(reader, SF::R5G6B5)) << face;
}

TEST(ImageReaderPvr, PixelTypes) {
    struct Case {
        uint32_t flags;
        SF format;
    } cases[] = {
        {16, SF::R4G4B4A4}, {17, SF::R5G5B5A1}, {18, SF::A8B8G8R8},
        {19, SF::R5G6B5}, {21, SF::B8G8R8}, {22, SF::L8},
        {23, SF::A8L8}, {24, SF::RGB_PVRTC_GL_2BPP}, {24 | 0x8000, SF::RGBA_PVRTC_GL_2BPP},
        {25, SF::RGB_PVRTC_GL_4BPP}, {25 | 0x8000, SF::RGBA_PVRTC_GL_4BPP}, {26, SF::A8R8G8B8},
        {54, SF::ETC1_RGB_4BPP},
    };
    for (const Case& c : cases) {
        // The data size comes from the format's own memory use at 8 × 8, so the length check
        // passes for every type.
        TestStream in(pvrFile(8, 8, 0, c.flags, 0, 1, Bytes(size_t(c.format.getMemoryUsage(8, 8)), 1)));
        img::ImageReader reader(&in, io::FILEFORMAT_PVR);
        EXPECT_EQ(c.format, reader.format()) << c.flags;
        EXPECT_EQ(SF::UNKNOWN, reader.paletteFormat().type());
    }
    // Each of these codes is missing from the table above.
    for (uint32_t type : {0u, 20u, 27u, 53u, 255u}) {
        TestStream in(pvrFile(8, 8, 0, type, 0, 1, Bytes(256, 0)));
        try {
            img::ImageReader reader(&in, io::FILEFORMAT_PVR);
            ADD_FAILURE() << type;
        } catch (const io::IOException&) {
            ADD_FAILURE() << type << ": a lang::Exception, not an io::IOException";
        } catch (const lang::Exception& e) {
            EXPECT_EQ("Unsupported surface format " + std::to_string(type) + " while reading PVR texture: test-image",
                      messageOf(e));
        }
    }
}

TEST(ImageReaderPvr, Etc1) {
    // At 4 bits a pixel, 8 × 8 ETC1 is 32 bytes.
    const Bytes blocks = pattern(8 * 8 / 2, 11);
    TestStream in(pvrFile(8, 8, 0, 54, 4, 1, blocks));
    img::ImageReader reader(&in, io::FILEFORMAT_PVR);
    EXPECT_EQ(blocks, readAs(reader, SF::ETC1_RGB_4BPP));

    TestStream decoded(pvrFile(8, 8, 0, 54, 4, 1, blocks));
    img::ImageReader decoder(&decoded, io::FILEFORMAT_PVR);
    Bytes expected(8 * 8 * 4);
    // The library's own ETC1 decode sets the expectation: the destination pitch is 8 × 4 = 32 and
    // the source pitch is 16, two 8-byte blocks per row of blocks.
    SF(SF::A8R8G8B8).copyPixels(expected.data(), 32, SF(), nullptr, SF::ETC1_RGB_4BPP, blocks.data(), 16, SF(),
                                nullptr, 8, 8);
    EXPECT_EQ(expected, readAs(decoder, SF::A8R8G8B8));
}

TEST(ImageReaderPvr, Refusals) {
    const Bytes data(4096, 0);
    struct Case {
        Bytes file;
        std::string message;
    } cases[] = {
        {pvrFile(8, 8, 0, 18, 32, 1, data, 44), CORRUPTED + "PVR header size is not 52"},
        {pvrFile(8, 8, 0, 18, 32, 1, data, 53), CORRUPTED + "PVR header size is not 52"},
        {pvrFile(8, 8, 0, 18, 32, 1, data, 0xFFFFFFFF), CORRUPTED + "PVR header size is not 52"},
        {pvrFile(0, 8, 0, 18, 32, 1, data), CORRUPTED + "PVR texture without pixels"},
        {pvrFile(8, 0, 0, 18, 32, 1, data), CORRUPTED + "PVR texture without pixels"},
        {pvrFile(70000, 1, 0, 18, 32, 1, data), CORRUPTED + "image side above 65535"},
        {pvrFile(1, 0xFFFFFFFF, 0, 18, 32, 1, data), CORRUPTED + "image side above 65535"},
        {pvrFile(9000, 9000, 0, 18, 32, 1, data), TOO_MANY_PIXELS},
        {pvrFile(8, 8, 0xFFFFFFFF, 18, 32, 1, data), CORRUPTED + "PVR mip-map count above the full chain"},
        {pvrFile(8, 8, 4, 18, 32, 1, data), CORRUPTED + "PVR mip-map count above the full chain"},
        {pvrFile(8, 8, 0, 18, 32, 0, data), CORRUPTED + "PVR number of surfaces outside 1 to 6"},
        {pvrFile(8, 8, 0, 18, 32, 7, data), CORRUPTED + "PVR number of surfaces outside 1 to 6"},
        {pvrFile(6, 8, 0, 54, 4, 1, data), CORRUPTED + "ETC1 level size is not a multiple of 4"},
        {pvrFile(16, 16, 2, 54, 4, 1, Bytes(1, 0)), CORRUPTED + "PVR file shorter than its surfaces"},
        {pvrFile(8, 8, 3, 18, 32, 6, Bytes(100, 0)), CORRUPTED + "PVR file shorter than its surfaces"},
        {Bytes(3, 52), "Failed to read 4 bytes from test-image"},
        {Bytes({52, 0, 0, 0, 1}), "Failed to read 48 bytes from test-image"},
    };
    // In order: header sizes other than 52, zero sides, sides over 65535, 9000 × 9000 pixels, 4
    // levels below an 8 × 8 top (its full chain has 3), 0 or 7 surfaces, 6-wide ETC1, bodies
    // smaller than their levels, and headers cut before 4 and before 52 bytes.
    for (const Case& c : cases)
        EXPECT_EQ(c.message, headerError(c.file, io::FILEFORMAT_PVR));

    // A full chain is accepted; ETC1 levels below 4 need no multiple of 4.
    for (const Bytes& file : {pvrFile(8, 8, 3, 18, 32, 1, data), pvrFile(16, 8, 4, 54, 4, 1, data)}) {
        TestStream in(file);
        EXPECT_NO_THROW(img::ImageReader(&in, io::FILEFORMAT_PVR));
    }

    // Without a known length the data runs out while reading.
    TestStream in(pvrFile(8, 8, 0, 18, 32, 1, Bytes(100, 0)));
    // Without a length, the header cannot compare sizes, so the shortfall shows while reading the
    // 8 × 8 × 4 = 256-byte level, still inside construction.
    in.knownLength = false;
    EXPECT_EQ("Failed to read 256 bytes from test-image",
              thrownMessage<io::IOException>([&] { img::ImageReader reader(&in, io::FILEFORMAT_PVR); }));
}
