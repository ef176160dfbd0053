/*
 * Checks R16F and R32F conversion in both directions. Every one of the 65536 half bit patterns is
 * widened in a single run and compared with a reference table. Float patterns from a second table
 * are narrowed one at a time. Fixed cases pin tie rounding away from zero, carries into the
 * exponent and to infinity, tiny values becoming +0, and which NaN mantissa bits survive. Every
 * conversion goes through sftest::convert and is compared as little-endian bit patterns, except
 * where the table expects a NaN.
 */
#include "SurfaceFormatTestUtil.h"
#include "TreePath.h"

#include <gr/SurfaceFormat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

using gr::SurfaceFormat;
using namespace sftest;

// The reference tables come from tests/ext/half_floats.py (Python's struct 'e' codec).

namespace {

typedef SurfaceFormat SF;

// Narrows one float given as raw bits: its four little-endian bytes go through a one-pixel R32F to
// R16F conversion, and the first two output bytes are the half.
uint16_t writeHalf(uint32_t floatBitsIn) {
    Bytes out = convert(SurfaceFormat(SF::R16F), SurfaceFormat(SF::R32F), le(floatBitsIn, 4), 1);
    return uint16_t(readLE(out.data(), 2));
}

} // namespace

// All 65536 patterns are converted in one run, and each result is checked against the next token
// of the table. A "nan" token only requires some NaN. There must be 2046 of them, the patterns
// with an all-ones exponent and a non-zero mantissa, 1023 for each sign.
TEST(SurfaceFormatHalf, EveryHalfReadsExactly) {
    std::ifstream table(zotest::treePath(ZO_TEST_DATA_DIR "/half_read.txt"));
    ASSERT_TRUE(table) << "missing half_read.txt";
    Bytes halves;
    for (uint32_t h = 0; h < 0x10000; ++h) {
        halves.push_back(uint8_t(h));
        halves.push_back(uint8_t(h >> 8));
    }
    Bytes floats = convert(SurfaceFormat(SF::R32F), SurfaceFormat(SF::R16F), halves, 0x10000);
    int nans = 0;
    for (uint32_t h = 0; h < 0x10000; ++h) {
        std::string expected;
        ASSERT_TRUE(table >> expected) << "table ends at " << h;
        uint32_t got = readLE(&floats[4 * h], 4);
        if (expected == "nan") {
            EXPECT_TRUE(std::isnan(bitsFloat(got))) << std::hex << h;
            ++nans;
        } else {
            EXPECT_EQ(got, std::stoul(expected, nullptr, 16)) << std::hex << h;
        }
    }
    EXPECT_EQ(nans, 2046);
}

// The table is pairs of hex float bits and hex half bits, read until the stream fails. Requiring
// more than 1000 rows keeps a truncated or empty file from passing.
TEST(SurfaceFormatHalf, NonTieWritesMatchPython) {
    std::ifstream table(zotest::treePath(ZO_TEST_DATA_DIR "/half_write.txt"));
    ASSERT_TRUE(table) << "missing half_write.txt";
    std::string in;
    std::string out;
    int rows = 0;
    while (table >> in >> out) {
        EXPECT_EQ(writeHalf(uint32_t(std::stoul(in, nullptr, 16))), std::stoul(out, nullptr, 16)) << in;
        ++rows;
    }
    EXPECT_GT(rows, 1000);
}

TEST(SurfaceFormatHalf, TiesRoundAwayFromZeroAndTinyValuesGivePlusZero) {
    const struct {
        float value;
        uint16_t half;
    } cases[] = {
        {1.0f + 0x1p-11f, 0x3C01},          // ties to even would give 0x3C00
        {-(1.0f + 0x1p-11f), 0xBC01},
        {1.0f + 3 * 0x1p-11f, 0x3C02},
        {2.0f - 0x1p-11f, 0x4000},           // the carry raises the exponent
        {65520.0f, 0x7C00},                  // the carry overflows to infinity
        {-65520.0f, 0xFC00},
        {65519.996f, 0x7BFF},
        {0x1p-25f, 0x0001},                  // subnormal ties, also away from zero
        {-0x1p-25f, 0x8001},
        {2.5f * 0x1p-24f, 0x0003},
        {1023.5f * 0x1p-24f, 0x0400},        // the largest subnormal carries into the smallest normal
        {1.0e-8f, 0x0000},
        {-1.0e-8f, 0x0000},                  // the sign is dropped below 2^-25
        {-0.0f, 0x0000},
        {-1.0e-40f, 0x0000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writeHalf(floatBits(c.value)), c.half) << c.value;
}

// The top 10 of the 23 float mantissa bits are kept. For example, 0x7F802000 has mantissa 0x2000,
// which shifted right by 13 gives 1, hence 0x7C01.
TEST(SurfaceFormatHalf, NaNsKeepTheirTopMantissaBits) {
    const struct {
        uint32_t bits;
        uint16_t half;
    } cases[] = {
        {0x7FC00000, 0x7E00},
        {0xFFC00000, 0xFE00},
        {0x7FFFFFFF, 0x7FFF},
        {0x7F802000, 0x7C01},
        {0x7F800001, 0x7C01}, // payload below the kept bits: forced non-zero
        {0x7F800000, 0x7C00},
        {0xFF800000, 0xFC00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(writeHalf(c.bits), c.half) << std::hex << c.bits;
}
