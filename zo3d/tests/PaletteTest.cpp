/*
 * Runs the same palette tests on both palette classes through a typed suite. It checks that
 * entries are stored as ARGB words, that writes and reads convert from and to other surface
 * formats while touching only count pixels, and that out-of-range first and count pairs throw a
 * message naming both with the table size.
 */
#include "TestPrimitive.h"

#include <gr/gl/GL_Palette.h>
#include <gr/gl1/GL1_Palette.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using gr::SurfaceFormat;
using primtest::thrownMessage;

namespace {

// Expected message for calls that must not throw, compared with what thrownMessage reports.
const char* const NOTHING = "<nothing thrown>";

typedef SurfaceFormat SF;

template <class P> class PaletteTest : public ::testing::Test {};
typedef ::testing::Types<gr::GL_Palette, gr::GL1_Palette> Twins;
TYPED_TEST_SUITE(PaletteTest, Twins);

} // namespace

TYPED_TEST(PaletteTest, EntriesAreArgbValues) {
    lang::Ptr<TypeParam> p = new TypeParam(8);
    EXPECT_EQ(8, p->entries());
    EXPECT_EQ(SF(SF::A8R8G8B8), p->format());
    EXPECT_EQ(std::vector<uint32_t>(8, 0), std::vector<uint32_t>(p->data(), p->data() + 8));

    const uint8_t xbgr[4] = {17, 34, 51, 99};  // red, green, blue, unused: no alpha in the source
    p->setEntries(3, xbgr, SF(SF::X8B8G8R8), 1);
    // The bytes are taken as red 0x11, green 0x22 and blue 0x33, and alpha becomes 0xFF because
    // X8B8G8R8 carries none.
    EXPECT_EQ(0xFF112233u, p->data()[3]);

    // Round trips through several formats; each writes exactly count pixels.
    const uint32_t argb[3] = {0x80FF4020, 0xFF00FF00, 0x00123456};
    p->setEntries(5, argb, SF(SF::A8R8G8B8), 3);
    // For R5G6B5, 0x80FF4020 keeps red 0xFF>>3 = 31, green 0x40>>2 = 16 and blue 0x20>>3 = 4,
    // giving 0xFA04, stored low byte first; L8 checks only the untouched tail.
    const struct {
        SF::SurfaceFormatType format;
        int bytes;
        std::vector<uint8_t> first;
    } cases[] = {
        {SF::A8R8G8B8, 4, {0x20, 0x40, 0xFF, 0x80}},
        {SF::A8B8G8R8, 4, {0xFF, 0x40, 0x20, 0x80}},
        {SF::B8G8R8, 3, {0xFF, 0x40, 0x20}},
        {SF::R5G6B5, 2, {0x04, 0xFA}},
        {SF::L8, 1, {}},
    };
    for (const auto& c : cases) {
        // Room for four pixels, prefilled with 0xEE; only three are read, so the fourth must stay
        // 0xEE.
        std::vector<uint8_t> out(size_t(4 * c.bytes), 0xEE);
        p->getEntries(5, out.data(), SF(c.format), 3);
        if (!c.first.empty()) {
            EXPECT_EQ(c.first, std::vector<uint8_t>(out.begin(), out.begin() + c.bytes)) << SF(c.format).toString();
        }
        EXPECT_EQ(std::vector<uint8_t>(size_t(c.bytes), 0xEE), std::vector<uint8_t>(out.begin() + 3 * c.bytes, out.end()))
            << SF(c.format).toString();
        // Only the 32-bit formats with alpha are written back, and they must rebuild the three
        // ARGB words exactly.
        if (c.format == SF::A8R8G8B8 || c.format == SF::A8B8G8R8) {
            lang::Ptr<TypeParam> q = new TypeParam(3);
            q->setEntries(0, out.data(), SF(c.format), 3);
            EXPECT_EQ(0, std::memcmp(argb, q->data(), sizeof argb)) << SF(c.format).toString();
        }
    }

    // Entry 5 alone, and a count of 0 changes nothing.
    uint32_t one[2] = {1, 1};
    p->getEntries(5, one, SF(SF::A8R8G8B8), 1);
    EXPECT_EQ(argb[0], one[0]);
    EXPECT_EQ(1u, one[1]);
    // Count 0 is accepted at first 8, one past the last entry, and with a null pointer.
    p->setEntries(8, argb, SF(SF::A8R8G8B8), 0);
    p->setEntries(0, nullptr, SF(SF::A8R8G8B8), 0);
    EXPECT_EQ(0u, p->data()[0]);
}

TYPED_TEST(PaletteTest, RangesAreChecked) {
    lang::Ptr<TypeParam> p = new TypeParam(4);
    uint32_t data[8] = {};
    const struct {
        int first, count;
        const char* message;
    } cases[] = {
        {0, 4, NOTHING},
        {4, 0, NOTHING},
        {3, 2, "Palette entries out of range: first 3, count 2, entries 4"},
        {-1, 1, "Palette entries out of range: first -1, count 1, entries 4"},
        {0, -1, "Palette entries out of range: first 0, count -1, entries 4"},
        {0x7FFFFFFF, 1, "Palette entries out of range: first 2.14748e+09, count 1, entries 4"},
    };
    for (const auto& c : cases) {
        // Both directions share one check: first may equal entries only with count 0, and a
        // negative first or count throws; 0x7FFFFFFF appears in the message as 2.14748e+09.
        EXPECT_EQ(c.message, thrownMessage([&] { p->setEntries(c.first, data, SF(SF::A8R8G8B8), c.count); }));
        EXPECT_EQ(c.message, thrownMessage([&] { p->getEntries(c.first, data, SF(SF::A8R8G8B8), c.count); }));
    }
    // A negative size throws through the same message, as first 0 with count and entries both -2;
    // a size of 0 is allowed.
    EXPECT_EQ("Palette entries out of range: first 0, count -2, entries -2", thrownMessage([] { TypeParam q(-2); }));
    EXPECT_EQ(0, TypeParam(0).entries());
}
