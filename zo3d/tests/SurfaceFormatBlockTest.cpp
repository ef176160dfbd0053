#include "SurfaceFormatTestUtil.h"

#include <gr/SurfaceFormat.h>

#include "../../zo-core/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

using gr::SurfaceFormat;
using namespace sftest;

namespace {

typedef SurfaceFormat SF;

/** A DXT colour block whose four rows all hold the indices 0, 1, 2, 3. */
Bytes colourBlock(uint16_t c0, uint16_t c1) {
    Bytes b = le(c0, 2);
    b.push_back(uint8_t(c1));
    b.push_back(uint8_t(c1 >> 8));
    for (int row = 0; row < 4; ++row)
        b.push_back(0xE4);
    return b;
}

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/** Row 0 of a one-block surface decoded to A8R8G8B8. */
std::vector<uint32_t> firstRow(SF::SurfaceFormatType type, const Bytes& block) {
    Bytes dst(64, 0);
    SurfaceFormat(SF::A8R8G8B8)
        .copyPixels(dst.data(), 16, SurfaceFormat(), nullptr, SurfaceFormat(type), block.data(), int(block.size()),
                    SurfaceFormat(), nullptr, 4, 4);
    std::vector<uint32_t> row;
    for (int x = 0; x < 4; ++x)
        row.push_back(readLE(&dst[size_t(4 * x)], 4));
    return row;
}

/** DXT5 alpha block: a0, a1 and pixel p holding code codes[p]. */
Bytes dxt5AlphaBlock(uint8_t a0, uint8_t a1, const int* codes) {
    uint64_t bits = 0;
    for (int p = 0; p < 16; ++p)
        bits |= uint64_t(codes[p]) << (3 * p);
    return cat({a0, a1}, le(bits, 6));
}

// (255, 255, 0) and (16, 1, 1) in 565, which expand to (131, 4, 8): 16 x 255 / 31, not bit replication's 132.
const uint16_t YELLOW = 0xFFE0;
const uint16_t DARK = 0x8021;

} // namespace

TEST(SurfaceFormatBlocks, DXT1FourAndThreeColourModes) {
    // colour 0 > colour 1: interpolants (2a + b + 1) / 3 and (a + 2b + 1) / 3.
    EXPECT_EQ(firstRow(SF::DXT1, colourBlock(YELLOW, DARK)),
              (std::vector<uint32_t>{0xFFFFFF00, 0xFF830408, 0xFFD6AB03, 0xFFAC5805}));
    // colour 0 <= colour 1: the average, then transparent black.
    EXPECT_EQ(firstRow(SF::DXT1, colourBlock(DARK, YELLOW)),
              (std::vector<uint32_t>{0xFF830408, 0xFFFFFF00, 0xFFC18104, 0x00000000}));
    EXPECT_EQ(firstRow(SF::DXT1, colourBlock(DARK, DARK))[3], 0u);
}

TEST(SurfaceFormatBlocks, DXT3AlphaTimes17AndAlwaysFourColours) {
    // Row 0 nibbles 15, 5, 10, 1; the colour block would be three-colour mode in DXT1.
    Bytes alpha = cat(le(0x1A5F, 2), Bytes(6, 0));
    EXPECT_EQ(firstRow(SF::DXT3, cat(alpha, colourBlock(DARK, YELLOW))),
              (std::vector<uint32_t>{0xFF830408, 0x55FFFF00, 0xAAAC5805, 0x11D6AB03}));
}

TEST(SurfaceFormatBlocks, DXT5AlphaModes) {
    const int codes[16] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        uint8_t a0, a1;
        int expected[8];
    } cases[] = {
        // a0 > a1: ((7 - i) a0 + i a1 + 3) / 7.
        {200, 100, {200, 100, 186, 171, 157, 143, 129, 114}},
        // a0 <= a1: ((5 - i) a0 + i a1 + 2) / 5, then 0 and 255.
        {0, 9, {0, 9, 2, 4, 5, 7, 0, 255}},
    };
    for (const auto& c : cases) {
        Bytes block = cat(dxt5AlphaBlock(c.a0, c.a1, codes), colourBlock(YELLOW, YELLOW));
        Bytes dst(64, 0);
        SurfaceFormat(SF::A8R8G8B8)
            .copyPixels(dst.data(), 16, SurfaceFormat(), nullptr, SurfaceFormat(SF::DXT5), block.data(), 16,
                        SurfaceFormat(), nullptr, 4, 4);
        for (int p = 0; p < 8; ++p)
            EXPECT_EQ(dst[size_t(4 * p + 3)], c.expected[p]) << int(c.a0) << " " << int(c.a1) << " code " << p;
    }
}

TEST(SurfaceFormatBlocks, DXTBlockAddressingUsesThePitch) {
    // 8 x 8 pixels, 2 x 2 blocks, a block row pitch of 24 bytes (8 bytes of padding).
    Bytes data(48, 0);
    const uint16_t colours[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (int b = 0; b < 4; ++b) {
        Bytes block = colourBlock(colours[b], 0);
        std::copy(block.begin(), block.end(), data.begin() + (b / 2) * 24 + (b % 2) * 8);
    }
    for (int i = 0; i < 4; ++i)
        data[size_t(4 + i)] = data[size_t(12 + i)] = data[size_t(28 + i)] = data[size_t(36 + i)] = 0;
    Bytes dst(8 * 8 * 3, 0);
    SurfaceFormat(SF::R8G8B8)
        .copyPixels(dst.data(), 24, SurfaceFormat(), nullptr, SurfaceFormat(SF::DXT1), data.data(), 24,
                    SurfaceFormat(), nullptr, 8, 8);
    const uint32_t expected[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(readLE(&dst[size_t(24 * y + 3 * x)], 3), expected[(y / 4) * 2 + x / 4]) << x << "," << y;

    float rgba[4];
    SurfaceFormat(SF::DXT1).getPixel(5, 6, data.data(), 24, SurfaceFormat(), nullptr, rgba);
    EXPECT_EQ(rgba[0], 255.0f * (1.0f / 255.0f));
    EXPECT_EQ(rgba[1], 255.0f * (1.0f / 255.0f));
}

TEST(SurfaceFormatBlocks, ETC1HandBlock) {
    // Differential mode, not flipped: base (16 << 3) red, delta -1 for the right half; codewords 0 and 7.
    // Pixel indices: all 0 except pixel (0, 0) index 3 (msb and lsb set) and pixel (3, 1) index 1.
    Bytes block = {0x87, 0x00, 0x00, 0x1E, 0x00, 0x01, 0x20, 0x01};
    Bytes dst(4 * 4 * 4, 0);
    SurfaceFormat(SF::A8B8G8R8)
        .copyPixels(dst.data(), 16, SurfaceFormat(), nullptr, SurfaceFormat(SF::ETC1_RGB_4BPP), block.data(), 0,
                    SurfaceFormat(), nullptr, 4, 4);
    // Left base red: 16 -> 132; right: 15 -> 123. Modifiers: table 0 {2, 8, -2, -8}, table 7 {47, 183, -47, -183}.
    EXPECT_EQ(readLE(&dst[0], 4), 0xFF00007Cu);          // (0,0): -8, red 124, green/blue clamp to 0
    EXPECT_EQ(readLE(&dst[4], 4), 0xFF020286u);          // (1,0): +2
    EXPECT_EQ(readLE(&dst[16 + 12], 4), 0xFFB7B7FFu);    // (3,1): +183, red clamps to 255
    EXPECT_EQ(readLE(&dst[8], 4), 0xFF2F2FAAu);          // (2,0): +47

    float rgba[4];
    SurfaceFormat(SF::ETC1_RGB_4BPP).getPixel(3, 1, block.data(), 2, SurfaceFormat(), nullptr, rgba);
    EXPECT_EQ(rgba[0], 255.0f * (1.0f / 255.0f));
    EXPECT_EQ(rgba[1], 183.0f * (1.0f / 255.0f));
    EXPECT_EQ(rgba[3], 255.0f * (1.0f / 255.0f));
}

TEST(SurfaceFormatBlocks, ETC1SurfacesNarrowerThanEightPixels) {
    // Two blocks stacked: individual mode, grey 0x11 over grey 0xEE, every modifier +2.
    Bytes blocks = {0x11, 0x11, 0x11, 0x00, 0, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0x00, 0, 0, 0, 0};
    const struct {
        int width;
        int pitch;
    } cases[] = {{2, 1}, {4, 2}};
    for (const auto& c : cases) {
        Bytes dst(size_t(c.width) * 8, 0);
        SurfaceFormat(SF::L8).copyPixels(dst.data(), c.width, SurfaceFormat(), nullptr,
                                         SurfaceFormat(SF::ETC1_RGB_4BPP), blocks.data(), 0, SurfaceFormat(), nullptr,
                                         c.width, 8);
        EXPECT_EQ(dst[0], 0x13) << c.width;
        EXPECT_EQ(dst[size_t(c.width * 5 + 1)], 0xF0) << c.width;

        float rgba[4];
        SurfaceFormat(SF::ETC1_RGB_4BPP).getPixel(1, 6, blocks.data(), c.pitch, SurfaceFormat(), nullptr, rgba);
        EXPECT_EQ(rgba[2], 240.0f * (1.0f / 255.0f)) << c.width;
    }
}

TEST(SurfaceFormatBlocks, PVRTCSourcesWriteNothing) {
    Bytes src(64, 0x55);
    Bytes dst(64, 0xAB);
    SurfaceFormat(SF::A8R8G8B8)
        .copyPixels(dst.data(), 16, SurfaceFormat(), nullptr, SurfaceFormat(SF::RGB_PVRTC_GL_4BPP), src.data(), 4,
                    SurfaceFormat(), nullptr, 4, 4);
    EXPECT_EQ(dst, Bytes(64, 0xAB));
}

// ---- Against outside tools: etc1tool and ImageMagick 6's convert ----

namespace {

const char* const CONVERT = "/usr/bin/convert";

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void writeFile(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

/** A w x h RGBA test picture: gradients, hard edges and noise, alpha varying when withAlpha. */
Bytes testPicture(int w, int h, bool withAlpha) {
    Bytes rgba;
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245 + 12345;
            uint8_t noise = uint8_t(seed >> 24);
            bool edge = ((x / 5) + (y / 7)) % 3 == 0;
            rgba.push_back(uint8_t(x * 255 / (w - 1)));
            rgba.push_back(edge ? noise : uint8_t(y * 255 / (h - 1)));
            rgba.push_back(uint8_t((x * y) & 255));
            rgba.push_back(withAlpha ? uint8_t((x * 4 + noise / 16) & 255) : 255);
        }
    }
    return rgba;
}

std::string makePng(const std::string& name, int w, int h, bool withAlpha) {
    std::string raw = name + ".raw";
    writeFile(raw, testPicture(w, h, withAlpha));
    std::string png = name + ".png";
    std::string size = std::to_string(w) + "x" + std::to_string(h);
    std::string alpha = withAlpha ? "" : " -alpha off";
    EXPECT_TRUE(run(std::string(CONVERT) + " -size " + size + " -depth 8 rgba:" + raw + alpha + " " + png))
        << "ImageMagick's convert is needed (apt-get install imagemagick)";
    return png;
}

/** The picture as ImageMagick reads it: R, G, B, A bytes, the memory order of A8B8G8R8. */
Bytes decodeWithImageMagick(const std::string& file) {
    std::string raw = file + ".rgba";
    EXPECT_TRUE(run(std::string(CONVERT) + " " + file + " -depth 8 rgba:" + raw));
    return TempFolder::read<Bytes>(raw);
}

} // namespace

TEST(SurfaceFormatBlocks, ETC1MatchesEtc1toolExactly) {
    const struct {
        int w, h;
    } sizes[] = {{64, 64}, {32, 8}};
    const TempFolder dir;
    for (const auto& s : sizes) {
        std::string name = dir.path("etc1_" + std::to_string(s.w) + "x" + std::to_string(s.h));
        std::string png = makePng(name, s.w, s.h, false);
        ASSERT_TRUE(run("etc1tool " + png + " --encode -o " + name + ".pkm"))
            << "etc1tool is needed (apt-get install etc1tool)";
        ASSERT_TRUE(run("etc1tool " + name + ".pkm --decode -o " + name + "_ref.png"));
        Bytes pkm = TempFolder::read<Bytes>(name + ".pkm");
        Bytes ref = decodeWithImageMagick(name + "_ref.png");
        ASSERT_EQ(pkm.size(), size_t(16 + s.w * s.h / 2));
        ASSERT_EQ(ref.size(), size_t(s.w * s.h * 4));

        Bytes ours(ref.size(), 0);
        SurfaceFormat(SF::A8B8G8R8)
            .copyPixels(ours.data(), s.w * 4, SurfaceFormat(), nullptr, SurfaceFormat(SF::ETC1_RGB_4BPP),
                        pkm.data() + 16, 0, SurfaceFormat(), nullptr, s.w, s.h);
        int mismatches = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            mismatches += ours[i] != ref[i];
        EXPECT_EQ(mismatches, 0) << name;
    }
}

TEST(SurfaceFormatBlocks, DXTWithinOneOfImageMagick) {
    const struct {
        const char* compression;
        SF::SurfaceFormatType type;
        bool withAlpha;
    } cases[] = {{"dxt1", SF::DXT1, false}, {"dxt5", SF::DXT5, true}};
    const int w = 64;
    const int h = 64;
    const TempFolder dir;
    for (const auto& c : cases) {
        std::string name = dir.path(c.compression);
        std::string png = makePng(name, w, h, c.withAlpha);
        std::string dds = name + ".dds";
        ASSERT_TRUE(run(std::string(CONVERT) + " " + png + " -define dds:compression=" + c.compression +
                        " -define dds:mipmaps=0 " + dds));
        Bytes file = TempFolder::read<Bytes>(dds);
        int blockBytes = c.type == SF::DXT1 ? 8 : 16;
        ASSERT_EQ(file.size(), size_t(128 + (w / 4) * (h / 4) * blockBytes));
        Bytes ref = decodeWithImageMagick(dds);
        ASSERT_EQ(ref.size(), size_t(w * h * 4));

        Bytes ours(ref.size(), 0);
        SurfaceFormat(SF::A8B8G8R8)
            .copyPixels(ours.data(), w * 4, SurfaceFormat(), nullptr, SurfaceFormat(c.type), file.data() + 128,
                        (w / 4) * blockBytes, SurfaceFormat(), nullptr, w, h);
        int worst = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            worst = std::max(worst, std::abs(int(ours[i]) - int(ref[i])));
        EXPECT_LE(worst, 1) << c.compression;
    }
}
