/*
 * Checks SurfaceFormat's static tables and simple queries against expectations built in the tests.
 * These cover names against enumerator spellings, packed rows' channel masks against masks parsed
 * from each row's own name, and bits per pixel. They also cover the HDR rows, lookup by bit count
 * and masks, name parsing, out-of-range types and channels, alpha and palette queries, and memory
 * sizes with their refusals. ENUM_NAMES and the bits-per-pixel table hold one row per format, and
 * their lengths are asserted against SURFACEFORMAT_COUNT. ENUM_NAMES must also follow enumerator
 * order.
 */
#include "SurfaceFormatTestUtil.h"

#include <gr/GraphicsException.h>
#include <gr/SurfaceFormat.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

using gr::SurfaceFormat;
using namespace sftest;

namespace {

typedef SurfaceFormat SF;

// Formats the exception's message into a std::string, so tests compare text rather than pointers.
std::string messageOf(const gr::GraphicsException& e) {
    return e.getMessage().format().c_str();
}

/** Masks derived from a packed name such as "A1R5G5B5", channels listed from the top bit down. */
bool masksFromName(const char* name, uint32_t* masks) {
    struct Field {
        char c;
        int bits;
    } fields[8];
    int n = 0;
    int total = 0;
    // A name is not packed if it has a letter outside A, R, G, B, X, L, a letter without a width,
    // or a ninth field. So P8, DXT1, R16F, D24S8 and UNKNOWN all return false here.
    for (const char* p = name; *p;) {
        if (!std::strchr("ARGBXL", *p) || !std::isdigit(static_cast<unsigned char>(p[1])) || n == 8)
            return false;
        fields[n].c = *p++;
        fields[n].bits = 0;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            fields[n].bits = fields[n].bits * 10 + (*p++ - '0');
        total += fields[n++].bits;
    }
    std::memset(masks, 0, 4 * sizeof *masks);
    for (int i = 0; i < n; ++i) {
        // Subtracting first makes each field's shift the sum of the widths after it. A1R5G5B5 (16
        // bits) gives A 0x8000, R 0x7C00, G 0x3E0 and B 0x1F.
        total -= fields[i].bits;
        uint32_t mask = ((1u << fields[i].bits) - 1) << total;
        const char* order = "RGBA";
        // L sets the same mask on red, green and blue. X takes up bits but gets no mask. Other
        // letters index 0 to 3 in RGBA order.
        if (fields[i].c == 'L')
            masks[0] = masks[1] = masks[2] = mask;
        else if (fields[i].c != 'X')
            masks[std::strchr(order, fields[i].c) - order] = mask;
    }
    return true;
}

// Stringizing the enumerator makes the name column its exact spelling.
#define ROW(name) {SF::name, #name}
// Rows must stay in enumerator order; the first test checks each row's index against its value.
const struct {
    SF::SurfaceFormatType type;
    const char* name;
} ENUM_NAMES[] = {
    ROW(UNKNOWN), ROW(R8G8B8), ROW(B8G8R8), ROW(A8R8G8B8), ROW(X8R8G8B8), ROW(X8B8G8R8), ROW(A8B8G8R8),
    ROW(R5G6B5), ROW(R5G5B5), ROW(R6G6B6), ROW(P4), ROW(P8), ROW(L8), ROW(A8L8), ROW(A1R5G5B5), ROW(X4R4G4B4),
    ROW(A4R4G4B4), ROW(A4B4G4R4), ROW(R4G4B4A4), ROW(A1B5G5R5), ROW(R5G5B5A1), ROW(R3G3B2), ROW(R3G2B3), ROW(A8),
    ROW(A8R3G3B2), ROW(A8R3G2B3), ROW(DXT1), ROW(DXT3), ROW(DXT5), ROW(RGB_PVRTC_GL_2BPP), ROW(RGBA_PVRTC_GL_2BPP),
    ROW(RGB_PVRTC_GL_4BPP), ROW(RGBA_PVRTC_GL_4BPP), ROW(ETC1_RGB_4BPP), ROW(R16F), ROW(G16R16F),
    ROW(A16B16G16R16F), ROW(R32F), ROW(G32R32F), ROW(A32B32G32R32F), ROW(D32), ROW(D24), ROW(D16), ROW(D24S8),
};
#undef ROW

} // namespace

// Besides equal text, toString must return the very pointer stored in FORMAT_NAMES, which is what
// EXPECT_EQ compares for two const char*. UNKNOWN is left out of the round trip because the name
// constructor refuses it.
TEST(SurfaceFormat, NamesAreTheEnumeratorNamesAndRoundTrip) {
    ASSERT_EQ(sizeof ENUM_NAMES / sizeof ENUM_NAMES[0], size_t(SF::SURFACEFORMAT_COUNT));
    for (const auto& row : ENUM_NAMES) {
        EXPECT_EQ(int(row.type), &row - ENUM_NAMES);
        EXPECT_STREQ(gr::FORMAT_NAMES[row.type], row.name);
        EXPECT_STREQ(SurfaceFormat(row.type).toString(), row.name);
        EXPECT_EQ(SurfaceFormat(row.type).toString(), gr::FORMAT_NAMES[row.type]) << "the constant, not a copy";
        if (row.type != SF::UNKNOWN) {
            EXPECT_EQ(SurfaceFormat(row.name).type(), row.type) << row.name;
        }
    }
}

// A row whose name parses as packed must carry exactly those masks. Any other row must have all
// four masks zero. 23 rows are packed; P4 and P8 are not, since P is not a channel letter.
TEST(SurfaceFormat, PackedRowsMatchTheirNames) {
    int packed = 0;
    for (int t = 0; t < SF::SURFACEFORMAT_COUNT; ++t) {
        const gr::SurfaceFormatDesc& row = gr::FORMATDESC[t];
        EXPECT_EQ(row.type, t);
        uint32_t expected[4];
        if (!masksFromName(gr::FORMAT_NAMES[t], expected)) {
            for (int ch = 0; ch < 4; ++ch)
                EXPECT_EQ(row.masks[ch], 0u) << gr::FORMAT_NAMES[t] << " has no channel masks";
            continue;
        }
        ++packed;
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(row.masks[ch], expected[ch]) << gr::FORMAT_NAMES[t] << " channel " << ch;
    }
    EXPECT_EQ(packed, 23);
}

// DXT formats report 0 bits per pixel, while PVRTC and ETC1 report their nominal rate. R6G6B6
// reports 32 though its channels use 18 bits.
TEST(SurfaceFormat, BitsPerPixel) {
    const struct {
        SF::SurfaceFormatType type;
        int bits;
    } cases[] = {
        {SF::UNKNOWN, 0},      {SF::R8G8B8, 24},   {SF::B8G8R8, 24},   {SF::A8R8G8B8, 32},   {SF::X8R8G8B8, 32},
        {SF::X8B8G8R8, 32},    {SF::A8B8G8R8, 32}, {SF::R5G6B5, 16},   {SF::R5G5B5, 16},     {SF::R6G6B6, 32},
        {SF::P4, 4},           {SF::P8, 8},        {SF::L8, 8},        {SF::A8L8, 16},       {SF::A1R5G5B5, 16},
        {SF::X4R4G4B4, 16},    {SF::A4R4G4B4, 16}, {SF::A4B4G4R4, 16}, {SF::R4G4B4A4, 16},   {SF::A1B5G5R5, 16},
        {SF::R5G5B5A1, 16},    {SF::R3G3B2, 8},    {SF::R3G2B3, 8},    {SF::A8, 8},          {SF::A8R3G3B2, 16},
        {SF::A8R3G2B3, 16},    {SF::DXT1, 0},      {SF::DXT3, 0},      {SF::DXT5, 0},        {SF::RGB_PVRTC_GL_2BPP, 2},
        {SF::RGBA_PVRTC_GL_2BPP, 2}, {SF::RGB_PVRTC_GL_4BPP, 4}, {SF::RGBA_PVRTC_GL_4BPP, 4}, {SF::ETC1_RGB_4BPP, 4},
        {SF::R16F, 16},        {SF::G16R16F, 32},  {SF::A16B16G16R16F, 64}, {SF::R32F, 32},  {SF::G32R32F, 64},
        {SF::A32B32G32R32F, 128}, {SF::D32, 32},   {SF::D24, 24},      {SF::D16, 16},        {SF::D24S8, 32},
    };
    ASSERT_EQ(sizeof cases / sizeof cases[0], size_t(SF::SURFACEFORMAT_COUNT));
    for (const auto& c : cases)
        EXPECT_EQ(SurfaceFormat(c.type).bitsPerPixel(), c.bits) << SurfaceFormat(c.type).toString();
}

// Component indexes are -1 for channels the format lacks.
TEST(SurfaceFormat, HdrInfoRows) {
    const gr::SurfaceFormatHdrInfo expected[] = {
        {SF::R16F, 16, {0, -1, -1, -1}},   {SF::G16R16F, 16, {0, 1, -1, -1}}, {SF::A16B16G16R16F, 16, {0, 1, 2, 3}},
        {SF::R32F, 32, {0, -1, -1, -1}},   {SF::G32R32F, 32, {0, 1, -1, -1}}, {SF::A32B32G32R32F, 32, {0, 1, 2, 3}},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(gr::HDR_INFO[i].type, expected[i].type);
        EXPECT_EQ(gr::HDR_INFO[i].bitsPerComponent, expected[i].bitsPerComponent);
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(gr::HDR_INFO[i].components[ch], expected[i].components[ch]) << i << " " << ch;
    }
}

// Several rows share a bit count and all-zero masks, and the later row wins. 32 bits with no masks
// matches G16R16F, R32F, D32 and D24S8, giving D24S8. 0 bits matches UNKNOWN and the three DXT
// rows, giving DXT5. Masks that no row of that size has give UNKNOWN.
TEST(SurfaceFormat, FromBitsAndMasksTakesTheLastMatchingRow) {
    const struct {
        int bits;
        uint32_t r, g, b, a;
        const char* expected;
    } cases[] = {
        {16, 0, 0, 0, 0, "D16"},
        {32, 0, 0, 0, 0, "D24S8"},
        {24, 0, 0, 0, 0, "D24"},
        {4, 0, 0, 0, 0, "ETC1_RGB_4BPP"},
        {2, 0, 0, 0, 0, "RGBA_PVRTC_GL_2BPP"},
        {0, 0, 0, 0, 0, "DXT5"},
        {8, 0, 0, 0, 0, "P8"},
        {64, 0, 0, 0, 0, "G32R32F"},
        {128, 0, 0, 0, 0, "A32B32G32R32F"},
        {24, 1, 2, 3, 4, "UNKNOWN"},
        {16, 0x7C00, 0x3E0, 0x1F, 0x8000, "A1R5G5B5"},
        {16, 0x7C00, 0x3E0, 0x1F, 0, "R5G5B5"},
        {32, 0xFF0000, 0xFF00, 0xFF, 0, "X8R8G8B8"},
        {8, 0xFF, 0xFF, 0xFF, 0, "L8"},
        {32, 0x3F000, 0xFC0, 0x3F, 0, "R6G6B6"},
        {24, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, "UNKNOWN"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(SurfaceFormat(c.bits, c.r, c.g, c.b, c.a).toString(), c.expected) << c.bits << " " << c.r;
}

// Matching is exact: a different case, a trailing space and a prefix all fail, and UNKNOWN is
// refused. The message is the fixed prefix followed by the name as given.
TEST(SurfaceFormat, FromNameIsExactAndThrowsOtherwise) {
    EXPECT_EQ(SurfaceFormat("A8R8G8B8").type(), SF::A8R8G8B8);
    const char* bad[] = {"a8r8g8b8", "UNKNOWN", "", "A8R8G8B8 ", "DXT"};
    for (const char* name : bad) {
        try {
            SurfaceFormat f(name);
            ADD_FAILURE() << "no exception for \"" << name << "\"";
        } catch (const gr::GraphicsException& e) {
            EXPECT_EQ(messageOf(e), std::string("Unknown surface format: ") + name);
        }
    }
}

TEST(SurfaceFormat, ValuesOutsideTheTablesReadAsUnknown) {
    // 44 is SURFACEFORMAT_COUNT, one past the last row. Such values read as UNKNOWN for type,
    // name, size, alpha and memory usage.
    const int32_t outside[] = {-1, 44, 1000, INT32_MIN};
    for (int32_t v : outside) {
        SurfaceFormat f{SF::SurfaceFormatType(v)};
        EXPECT_EQ(f.type(), SF::UNKNOWN) << v;
        EXPECT_STREQ(f.toString(), "UNKNOWN");
        EXPECT_EQ(f.bitsPerPixel(), 0);
        EXPECT_FALSE(f.hasAlpha());
        EXPECT_EQ(f.getMemoryUsage(4, 4), 0);
    }
    SurfaceFormat argb(SF::A8R8G8B8);
    // Channels outside 0 to 3 give an empty mask and zero bits.
    const int channels[] = {-1, 4, 100};
    for (int ch : channels) {
        EXPECT_EQ(argb.getChannelMask(ch), 0u) << ch;
        EXPECT_EQ(argb.getChannelBitCount(ch), 0) << ch;
    }
}

TEST(SurfaceFormat, AlphaMasksAndPaletteSizes) {
    for (int t = 0; t < SF::SURFACEFORMAT_COUNT; ++t) {
        SurfaceFormat f{SF::SurfaceFormatType(t)};
        // The compressed formats are the enumerator range from DXT1 to ETC1_RGB_4BPP, and they
        // report zero channel masks. hasAlpha follows the alpha mask, except that DXT1, DXT3, DXT5
        // and the RGBA PVRTC formats count as having alpha.
        bool compressed = t >= SF::DXT1 && t <= SF::ETC1_RGB_4BPP;
        bool alpha = gr::FORMATDESC[t].masks[3] != 0 || t == SF::DXT1 || t == SF::DXT3 || t == SF::DXT5 ||
                     t == SF::RGBA_PVRTC_GL_2BPP || t == SF::RGBA_PVRTC_GL_4BPP;
        EXPECT_EQ(f.hasAlpha(), alpha) << f.toString();
        for (int ch = 0; ch < 4; ++ch) {
            uint32_t mask = compressed ? 0 : gr::FORMATDESC[t].masks[ch];
            EXPECT_EQ(f.getChannelMask(ch), mask);
            EXPECT_EQ(f.getChannelBitCount(ch), __builtin_popcount(mask));
        }
        EXPECT_EQ(f.paletteEntries(), t == SF::P8 ? 256 : (t == SF::P4 ? 16 : 0));
    }
    // Floating-point formats carry no masks, so even A16B16G16R16F reports no alpha.
    EXPECT_FALSE(SurfaceFormat(SF::A16B16G16R16F).hasAlpha());
    EXPECT_TRUE(SurfaceFormat(SF::DXT1).hasAlpha());
    EXPECT_EQ(SurfaceFormat(SF::R5G6B5).getChannelBitCount(1), 6);
}

// Block formats round up to whole blocks: DXT1 at 5x5 is 2x2 blocks of 8 bytes, or 32 bytes, and
// DXT5 at 5x5 is 64. The last three sizes sit just under INT_MAX. For example, 65532x32764 in DXT5
// is 16383x8191 blocks of 16 bytes, or 2147090448.
TEST(SurfaceFormat, MemoryUsage) {
    const struct {
        const char* format;
        int w, h, bytes;
    } cases[] = {
        {"DXT1", 1, 1, 8},
        {"DXT3", 1, 1, 16},
        {"DXT5", 1, 1, 16},
        {"RGB_PVRTC_GL_2BPP", 1, 1, 32},
        {"RGBA_PVRTC_GL_2BPP", 1, 1, 32},
        {"RGB_PVRTC_GL_4BPP", 1, 1, 32},
        {"RGBA_PVRTC_GL_4BPP", 1, 1, 32},
        {"ETC1_RGB_4BPP", 1, 1, 8},
        {"A8R8G8B8", 1, 1, 4},
        {"DXT1", 5, 5, 32},
        {"DXT5", 5, 5, 64},
        {"DXT1", 0, 0, 0},
        {"DXT1", 4, 4, 8},
        {"DXT1", 8, 5, 32},
        {"RGB_PVRTC_GL_2BPP", 32, 4, 64},
        {"RGB_PVRTC_GL_4BPP", 4, 16, 64},
        {"ETC1_RGB_4BPP", 8, 2, 16},
        {"P4", 3, 1, 1},
        {"P4", 3, 3, 4},
        {"R8G8B8", 3, 5, 45},
        {"R6G6B6", 2, 2, 16},
        {"A32B32G32R32F", 2, 3, 96},
        {"A8", 46340, 46341, 2147441940},
        {"A8R8G8B8", 23170, 23170, 2147395600},
        {"DXT5", 65532, 32764, 2147090448},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SurfaceFormat(c.format).getMemoryUsage(c.w, c.h), c.bytes) << c.format << " " << c.w << "x" << c.h;
}

// Each refused size is negative or needs more than INT_MAX bytes. 32768x16384 at 4 bytes is 2^31,
// and 46341x46341 at 1 byte is 2147488281. 65536x65536 in DXT1 is 16384^2 blocks of 8 bytes, again
// 2^31. ETC1 sides above 4 that are not multiples of 4 are refused too.
TEST(SurfaceFormat, MemoryUsageRefusesNegativeAndOverflowingSizes) {
    const struct {
        const char* format;
        int w, h;
        const char* message;
    } cases[] = {
        {"A32B32G32R32F", 16384, 16384, "Invalid surface size 16384x16384 for A32B32G32R32F"},
        {"A8R8G8B8", 32768, 16384, "Invalid surface size 32768x16384 for A8R8G8B8"},
        {"A8R8G8B8", -1, 4, "Invalid surface size -1x4 for A8R8G8B8"},
        {"DXT1", 4, -4, "Invalid surface size 4x-4 for DXT1"},
        {"DXT1", 65536, 65536, "Invalid surface size 65536x65536 for DXT1"},
        {"RGBA_PVRTC_GL_4BPP", 65536, 65536, "Invalid surface size 65536x65536 for RGBA_PVRTC_GL_4BPP"},
        {"A8", 46341, 46341, "Invalid surface size 46341x46341 for A8"},
        {"ETC1_RGB_4BPP", 6, 6, "Invalid surface size 6x6 for ETC1_RGB_4BPP"},
        {"ETC1_RGB_4BPP", 5, 8, "Invalid surface size 5x8 for ETC1_RGB_4BPP"},
        {"ETC1_RGB_4BPP", 12, 6, "Invalid surface size 12x6 for ETC1_RGB_4BPP"},
    };
    for (const auto& c : cases) {
        try {
            SurfaceFormat(c.format).getMemoryUsage(c.w, c.h);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const gr::GraphicsException& e) {
            EXPECT_EQ(messageOf(e), c.message);
        }
    }
    // UNKNOWN has no size, so even the largest sides give 0 rather than an exception.
    EXPECT_EQ(SurfaceFormat().getMemoryUsage(2147483647, 2147483647), 0);
}

TEST(SurfaceFormat, ETC1SizesMustBeBelowFourOrMultiplesOfFour) {
    SurfaceFormat etc1(SF::ETC1_RGB_4BPP);
    // A side below 4 still takes a whole 8-byte block: 2x2 is one block, 2x8 two, 12x3 three and
    // 8x8 four.
    EXPECT_EQ(etc1.getMemoryUsage(2, 2), 8);
    EXPECT_EQ(etc1.getMemoryUsage(2, 8), 16);
    EXPECT_EQ(etc1.getMemoryUsage(12, 3), 24);
    EXPECT_EQ(etc1.getMemoryUsage(8, 8), 32);
    // Other sides need more blocks than their size counts: refused in every build (the messages are in
    // MemoryUsageRefusesNegativeAndOverflowingSizes).
    const Bytes blocks(64, 0);
    Bytes dst(16 * 16 * 4, 0);
    const struct {
        int w, h;
    } refused[] = {{6, 6}, {5, 8}, {12, 6}, {4, 7}};
    for (const auto& c : refused) {
        EXPECT_THROW(etc1.getMemoryUsage(c.w, c.h), gr::GraphicsException) << c.w << "x" << c.h;
        EXPECT_THROW(SurfaceFormat(SF::A8R8G8B8)
                         .copyPixels(dst.data(), 64, SurfaceFormat(), nullptr, etc1, blocks.data(), 0, SurfaceFormat(),
                                     nullptr, c.w, c.h),
                     gr::GraphicsException)
            << c.w << "x" << c.h;
    }
    // A row pitch of 3 bytes is 6 pixels.
    float rgba[4];
    EXPECT_THROW(etc1.getPixel(0, 1, blocks.data(), 3, SurfaceFormat(), nullptr, rgba), gr::GraphicsException);
    // A pitch of 4 bytes is 8 pixels, two blocks across, and row 5 lies in the second block row.
    // Decoding the zeroed blocks gives full alpha, since ETC1 stores no alpha.
    etc1.getPixel(0, 5, blocks.data(), 4, SurfaceFormat(), nullptr, rgba);
    EXPECT_EQ(1.0f, rgba[3]);
}
