/*
 * Tests UserPropertySet, which maps node names to property text. get returns the stored text, or
 * an empty string for an absent name. check parses each text and compares its lower-cased keys
 * with a count-limited table of supported names. It throws a message naming the node and the first
 * offending property.
 */
#include "../ImageTestUtil.h"

#include <hgr/UserPropertySet.h>
#include <io/IOException.h>
#include <lang/Exception.h>
#include <lang/Ptr.h>

#include <gtest/gtest.h>

#include <string>

using hgr::UserPropertySet;
using imgtest::thrownMessage;

// An absent name, even in a default-constructed set, reads as an empty string rather than
// throwing.
TEST(HgrUserProperties, AbsentNamesReadEmpty) {
    lang::Ptr<UserPropertySet> set = new UserPropertySet(4);
    set->put("lamp", "billboard=1");
    EXPECT_STREQ("billboard=1", set->get("lamp").c_str());
    EXPECT_STREQ("", set->get("door").c_str());
    EXPECT_STREQ("", UserPropertySet().get("door").c_str());
}

// The count limits which table names are searched: with 1 only billboard is supported, so time=1
// fails, and with 0 nothing is. Spaces around "=" are dropped, keys are lowered in the message but
// values keep their case, and several properties may share one line.
TEST(HgrUserProperties, CheckComparesLowerCaseKeysWithTheSupportedNames) {
    const char* names[] = {"billboard", "time"};
    const struct {
        const char* text;
        int count;
        const char* error; // null: passes
    } cases[] = {
        {"Billboard = 1\nTIME = 2.5", 2, nullptr},
        {"billboard=1; time=3 -- both on one line", 2, nullptr},
        {"", 0, nullptr},
        {"billboard=1\nparticle = fire", 2, "\"lamp\" has unsupported type of property: particle=fire"},
        {"time=1", 1, "\"lamp\" has unsupported type of property: time=1"},
        {"billboard=1", 0, "\"lamp\" has unsupported type of property: billboard=1"},
        {"Particle=Smoke", 2, "\"lamp\" has unsupported type of property: particle=Smoke"},
    };
    for (const auto& c : cases) {
        UserPropertySet set;
        set.put("lamp", c.text);
        const std::string error = thrownMessage<lang::Exception>([&] { set.check(names, c.count); });
        EXPECT_EQ(c.error ? c.error : "<nothing thrown>", error) << c.text;
    }
    UserPropertySet empty;
    empty.check(names, 0);
}

// Nodes are checked in the set's iteration order, so the node returned by begin() is the one named
// in the error.
TEST(HgrUserProperties, CheckStopsAtTheFirstMissInTableOrder) {
    const char* names[] = {"time"};
    UserPropertySet set(8);
    const char* nodes[] = {"a", "b", "c", "d", "e"};
    for (const char* node : nodes)
        set.put(node, std::string("time=1\nbad") .append(node).append("=x").c_str());
    const std::string first = set.begin().key().c_str();
    EXPECT_EQ("\"" + first + "\" has unsupported type of property: bad" + first + "=x",
              thrownMessage<lang::Exception>([&] { set.check(names, 1); }));
}

// Text the parser rejects throws IOException, whose message names the node in quotes and shows the
// bad text.
TEST(HgrUserProperties, AnUnparsableTextFailsWithTheParsersErrorNamingTheNode) {
    const char* names[] = {"time"};
    UserPropertySet set;
    set.put("gate", "time=1\nbroken");
    const std::string error = thrownMessage<io::IOException>([&] { set.check(names, 1); });
    EXPECT_NE(std::string::npos, error.find("\"gate\"")) << error;
    EXPECT_NE(std::string::npos, error.find("broken")) << error;
}
