/*
 * Checks gr::Rect against fixed coordinates: construction, field setters and equality, overlap in
 * both directions, union and intersection through the binary and compound operators, and
 * difference. The expected values show that the class never normalises or empties a rectangle. An
 * inverted result is kept as it is, so the assertions spell out the exact edges each operation
 * produces.
 */
#include <gr/Rect.h>

#include <gtest/gtest.h>

using gr::Rect;

namespace {

::testing::AssertionResult is(const Rect& r, int left, int top, int right, int bottom) {
    // On a mismatch, the failure message prints the actual edges.
    if (r == Rect(left, top, right, bottom))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

} // namespace

TEST(Rect, ConstructionAndSetters) {
    EXPECT_TRUE(is(Rect(), 0, 0, 0, 0));
    EXPECT_TRUE(Rect(640, 480) == Rect(0, 0, 640, 480));
    Rect r;
    r.setLeft(1);
    r.setTop(2);
    r.setRight(3);
    r.setBottom(4);
    EXPECT_TRUE(is(r, 1, 2, 3, 4));
    // Left greater than right and a negative bottom survive unchanged.
    EXPECT_TRUE(Rect(5, 1, 2, -3) == Rect(5, 1, 2, -3)) << "never normalised";
    const Rect others[] = {{9, 2, 3, 4}, {1, 9, 3, 4}, {1, 2, 9, 4}, {1, 2, 3, 9}};
    for (const Rect& o : others) {
        EXPECT_TRUE(r != o);
        EXPECT_FALSE(r == o);
    }
}

TEST(Rect, Overlap) {
    const struct {
        Rect a, b;
        bool overlapping;
    } cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false}, // touching edges
        {{0, 0, 10, 10}, {0, 10, 10, 20}, false},
        {{0, 0, 10, 10}, {9, 9, 20, 20}, true},
        {{0, 0, 10, 10}, {2, 2, 8, 8}, true},
        {{0, 0, 10, 10}, {-5, -5, 0, 0}, false},
        {{0, 0, 10, 10}, {20, 20, 30, 30}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a.isOverlapping(c.b), c.overlapping);
        EXPECT_EQ(c.b.isOverlapping(c.a), c.overlapping);
    }
}

TEST(Rect, UnionAndIntersection) {
    Rect a(0, 0, 10, 10);
    EXPECT_TRUE(is(a | Rect(5, -5, 15, 8), 0, -5, 15, 10));
    EXPECT_TRUE(is(a & Rect(5, -5, 15, 8), 5, 0, 10, 8));
    // The intersection takes the larger left and top (20, 20) and the smaller right and bottom
    // (10, 10), giving an inverted rectangle.
    EXPECT_TRUE(is(a & Rect(20, 20, 30, 30), 20, 20, 10, 10)) << "inverted, not emptied";

    Rect u = a;
    Rect& self = (u |= Rect(-1, 2, 3, 40));
    EXPECT_EQ(&self, &u);
    EXPECT_TRUE(is(u, -1, 0, 10, 40));
    Rect i = a;
    Rect& self2 = (i &= Rect(-1, 2, 3, 40));
    EXPECT_EQ(&self2, &i);
    EXPECT_TRUE(is(i, 0, 2, 3, 10));
}

// Each edge of o lying strictly inside r moves the matching opposite edge of the result. For
// example, o.left 5 lies inside 0..10, so the result's right becomes 5.
TEST(Rect, Difference) {
    const struct {
        Rect o;
        Rect expected;
    } cases[] = {
        {{5, -5, 15, 15}, {0, 0, 5, 10}},  // o.left inside: right edge moves
        {{-5, -5, 5, 15}, {5, 0, 10, 10}}, // o.right inside: left edge moves
        {{-5, 4, 15, 15}, {0, 0, 10, 4}},  // o.top inside
        {{-5, -5, 15, 6}, {0, 6, 10, 10}}, // o.bottom inside
        {{2, 2, 8, 8}, {8, 8, 2, 2}},      // all four tests against the original edges
        {{0, 0, 10, 10}, {0, 0, 10, 10}},  // edges on the boundary are not strictly inside
        {{20, 20, 30, 30}, {0, 0, 10, 10}},
    };
    Rect r(0, 0, 10, 10);
    for (const auto& c : cases) {
        EXPECT_TRUE(r.difference(c.o) == c.expected)
            << c.o.left << "," << c.o.top << "," << c.o.right << "," << c.o.bottom;
    }
    // difference returns a new rectangle and leaves r unchanged.
    EXPECT_TRUE(is(r, 0, 0, 10, 10));
}
