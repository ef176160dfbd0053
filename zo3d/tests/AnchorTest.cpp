/*
 * Checks how game::Anchor parses tokens, which integer values its vertical and horizontal
 * enumerators have, and how offsetRect shifts a rectangle. fromString is run on a copy of a
 * starting anchor. After each call the test compares the exception text and the resulting
 * vertical,horizontal pair. An empty message stands for "nothing thrown". offsetRect is checked
 * against one fixed rectangle and pivot for five anchor combinations.
 */
#include <game/Anchor.h>

#include <lang/Exception.h>

#include <gtest/gtest.h>

#include <string>

using game::Anchor;

namespace {

struct TokenCase {
    Anchor before;
    const char* token;
    Anchor after;
    const char* error; // null: no exception
};

// Both parts are shown as integers, so a failing comparison prints readable "vertical,horizontal"
// text such as "4,2".
std::string describe(const Anchor& a) {
    return std::to_string(a.vertical()) + "," + std::to_string(a.horizontal());
}

} // namespace

TEST(Anchor, FromStringSetsOnlyTheNamedPart) {
    const TokenCase cases[] = {
        {{Anchor::TOP, Anchor::RIGHT}, "VPIVOT", {Anchor::VPIVOT, Anchor::RIGHT}, nullptr},
        {{Anchor::VPIVOT, Anchor::RIGHT}, "HCENTER", {Anchor::VPIVOT, Anchor::HCENTER}, nullptr},
        {{Anchor::BOTTOM, Anchor::LEFT}, "TOP", {Anchor::TOP, Anchor::LEFT}, nullptr},
        {{Anchor::TOP, Anchor::LEFT}, "VCENTER", {Anchor::VCENTER, Anchor::LEFT}, nullptr},
        {{Anchor::TOP, Anchor::LEFT}, "BOTTOM", {Anchor::BOTTOM, Anchor::LEFT}, nullptr},
        {{Anchor::TOP, Anchor::LEFT}, "BASELINE", {Anchor::BASELINE, Anchor::LEFT}, nullptr},
        {{Anchor::TOP, Anchor::RIGHT}, "LEFT", {Anchor::TOP, Anchor::LEFT}, nullptr},
        {{Anchor::TOP, Anchor::LEFT}, "RIGHT", {Anchor::TOP, Anchor::RIGHT}, nullptr},
        {{Anchor::TOP, Anchor::LEFT}, "HPIVOT", {Anchor::TOP, Anchor::HPIVOT}, nullptr},
        {{Anchor::BOTTOM, Anchor::RIGHT}, "", {Anchor::BOTTOM, Anchor::RIGHT}, nullptr},
        {{Anchor::BOTTOM, Anchor::RIGHT}, nullptr, {Anchor::BOTTOM, Anchor::RIGHT}, nullptr},
        {{Anchor::BOTTOM, Anchor::RIGHT}, "top", {Anchor::BOTTOM, Anchor::RIGHT}, "Invalid anchor: top"},
        {{Anchor::BOTTOM, Anchor::RIGHT}, "TOP ", {Anchor::BOTTOM, Anchor::RIGHT}, "Invalid anchor: TOP "},
        {{Anchor::BOTTOM, Anchor::RIGHT}, "CENTER", {Anchor::BOTTOM, Anchor::RIGHT}, "Invalid anchor: CENTER"},
        {{Anchor::BOTTOM, Anchor::RIGHT}, "VPIVOTS", {Anchor::BOTTOM, Anchor::RIGHT}, "Invalid anchor: VPIVOTS"},
    };
    for (const TokenCase& c : cases) {
        // A null token is shown as "(null)" because building a std::string from a null char
        // pointer is undefined.
        const std::string what = c.token ? c.token : "(null)";
        Anchor a = c.before;
        std::string error;
        try {
            a.fromString(c.token);
        } catch (const lang::Exception& e) {
            // The text stays empty when nothing is thrown. A null expected error therefore
            // compares against "", and the anchor must be left unchanged whenever an error is
            // expected.
            error = e.getMessage().format().c_str();
        }
        EXPECT_EQ(c.error ? c.error : "", error) << what;
        EXPECT_EQ(describe(c.after), describe(a)) << what;
    }
}

// The vertical values run 0 to 4 and the horizontal values 0 to 3, each set numbered on its own,
// so TOP and LEFT are both 0.
TEST(Anchor, EnumeratorValuesAreTheScriptValues) {
    EXPECT_EQ(0, Anchor::TOP);
    EXPECT_EQ(1, Anchor::VCENTER);
    EXPECT_EQ(2, Anchor::BOTTOM);
    EXPECT_EQ(3, Anchor::BASELINE);
    EXPECT_EQ(4, Anchor::VPIVOT);
    EXPECT_EQ(0, Anchor::LEFT);
    EXPECT_EQ(1, Anchor::HCENTER);
    EXPECT_EQ(2, Anchor::RIGHT);
    EXPECT_EQ(3, Anchor::HPIVOT);
}

TEST(Anchor, OffsetRectMovesTheAnchorPointToTheCorner) {
    // 30 wide and 31 high at (10, 20), pivot (5, 7): the halves are 15 and 15.
    const gr::Rect rect(10, 20, 40, 51);
    struct Case {
        Anchor anchor;
        gr::Rect expected;
    };
    // Each result subtracts the anchor point from the corner. For VCENTER,HCENTER that gives 10-15
    // = -5 and 20-15 = 5. BOTTOM,RIGHT subtracts the full 30 and 31. BASELINE and VPIVOT both
    // subtract the pivot y of 7, giving 20-7 = 13, and HPIVOT subtracts the pivot x of 5.
    const Case cases[] = {
        {{Anchor::TOP, Anchor::LEFT}, {10, 20, 40, 51}},
        {{Anchor::VCENTER, Anchor::HCENTER}, {-5, 5, 25, 36}},
        {{Anchor::BOTTOM, Anchor::RIGHT}, {-20, -11, 10, 20}},
        {{Anchor::BASELINE, Anchor::HPIVOT}, {5, 13, 35, 44}},
        {{Anchor::VPIVOT, Anchor::LEFT}, {10, 13, 40, 44}},
    };
    for (const Case& c : cases) {
        // The last two arguments are the pivot x and y, 5 and 7.
        const gr::Rect r = c.anchor.offsetRect(rect, 5, 7);
        EXPECT_EQ(c.expected, r) << describe(c.anchor) << " gave " << r.left << "," << r.top << "," << r.right << ","
                                 << r.bottom;
    }
}
