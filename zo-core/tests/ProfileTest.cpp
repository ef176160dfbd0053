/*
 * Checks lang::Profile's process-wide table of named slots. id() hands out increasing ids, and
 * setName stores a name of at most 15 characters. indexToId and getName walk the named slots by
 * index and fall back to slot 0 for a negative index or one past the end. An empty frame must give
 * 0 percent rather than NaN.
 */
#include <lang/Profile.h>

#include <gtest/gtest.h>

#include <cmath>

using lang::Profile;

namespace {

// The table is process-wide: this is the one test that names slots.
TEST(Profile, NamedSlotsAndTheirFallbackToSlotZero) {
    const int first = Profile::id();
    EXPECT_EQ(first + 1, Profile::id());

    Profile::setName(0, "frame");
    Profile::setName(9, "a name longer than fifteen");
    // -1, 256 and 1000000 are ignored, so only slots 0 and 9 are named and blocks() is 2.
    for (int id : {-1, 256, 1000000})
        Profile::setName(id, "outside");
    EXPECT_EQ(2, Profile::blocks());

    struct Case {
        int i;
        int slot;
        const char* name;
    } cases[] = {{0, 0, "frame"}, {1, 9, "a name longer t"}, {2, 0, "frame"}, {5, 0, "frame"}, {-1, 0, "frame"}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.slot, Profile::indexToId(c.i)) << c.i;
        EXPECT_STREQ(c.name, Profile::getName(c.i)) << c.i;
        EXPECT_EQ(0, Profile::getCount(c.i));
    }
}

TEST(Profile, EmptyFrameGivesZeroPercent) {
    Profile::reset();
    Profile::beginFrame();
    Profile::endFrame();
    const float percent = Profile::getPercent(0);
    EXPECT_FALSE(std::isnan(percent));
    EXPECT_EQ(0.0f, percent);
}

} // namespace
