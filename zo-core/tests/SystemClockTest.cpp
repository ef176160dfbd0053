/*
 * Checks that a microsecond reading taken between two millisecond readings falls between them, and
 * that seconds agree with time() to within one.
 */
#include <lang/System.h>

#include <gtest/gtest.h>

#include <ctime>

using namespace lang;

TEST(SystemClock, MillisAndMicrosReadTheSameWallClock) {
    const int64_t before = System::currentTimeMillis();
    const int64_t micros = System::currentTimeMicros();
    const int64_t after = System::currentTimeMillis();
    EXPECT_LE(before, micros / 1000);
    EXPECT_LE(micros / 1000, after);
    EXPECT_GT(before, 1577836800000LL) << "later than 2020";
    EXPECT_LE(std::llabs(before / 1000 - static_cast<int64_t>(std::time(nullptr))), 1);
}
