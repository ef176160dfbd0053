#include <lang/Math.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using lang::Math;

namespace {

TEST(LangMath, Constants) {
    EXPECT_EQ(static_cast<float>(M_PI), Math::PI);
    EXPECT_EQ(static_cast<float>(M_E), Math::E);
    EXPECT_EQ(3.14159274f, Math::PI);
    EXPECT_EQ(2.71828175f, Math::E);
}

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

TEST(LangMath, RandomIsInUnitRange) {
    for (int i = 0; i < 10000; ++i) {
        const float f = Math::random();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

} // namespace
