/*
 * Pins lang::Math's float constants, the mapping unitFloat makes from non-negative ints to [0, 1),
 * the range of Math::random(), and how Float::toIntSaturated handles fractions, NaN, infinities
 * and values past the int range.
 */
#include <lang/Float.h>
#include <lang/Math.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using lang::Float;
using lang::Math;

namespace {

TEST(LangMath, Constants) {
    EXPECT_EQ(static_cast<float>(M_PI), Math::PI);
    EXPECT_EQ(static_cast<float>(M_E), Math::E);
    EXPECT_EQ(3.14159274f, Math::PI);
    EXPECT_EQ(2.71828175f, Math::E);
}

// Results scale as r / 2^31: 1 << 30 gives 0.5 and 1 gives 2^-31. Near INT_MAX the quotient would
// round to 1.0f, and the cases require the largest float below 1 instead.
TEST(LangMath, UnitFloatStaysBelowOne) {
    const float belowOne = std::nextafter(1.0f, 0.0f);
    struct Case {
        int r;
        float f;
    } cases[] = {
        {0, 0.0f},
        {1 << 30, 0.5f},
        {1, 4.656612873077393e-10f},
        {INT_MAX - 127, belowOne}, // exactly 1 - 2^-24
        {INT_MAX - 63, belowOne},  // rounds to 1
        {INT_MAX, belowOne},       // rounds to 1
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.f, Math::unitFloat(c.r)) << c.r;
}

// ASSERT stops at the first of the 10000 draws that falls outside [0, 1).
TEST(LangMath, RandomIsInUnitRange) {
    for (int i = 0; i < 10000; ++i) {
        const float f = Math::random();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

// Script numbers reach int arguments through this; a plain cast of these is undefined.
TEST(LangFloat, ToIntSaturatedTruncatesAndSaturates) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float value;
        int expected;
    } cases[] = {
        {0.0f, 0},           {10.7f, 10},          {-2.7f, -2},         {-0.5f, 0},
        {nan, 0},            {-nan, 0},            {inf, INT_MAX},      {-inf, INT_MIN},
        {1e30f, INT_MAX},    {-1e30f, INT_MIN},
        {2147483648.0f, INT_MAX},   // 2^31: the first float above INT_MAX
        {2147483520.0f, 2147483520}, // the largest float below 2^31
        {-2147483648.0f, INT_MIN},
    };
    // Fractions truncate toward zero, so -0.5 gives 0, and NaN of either sign gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Float::toIntSaturated(c.value)) << c.value;
}

} // namespace
