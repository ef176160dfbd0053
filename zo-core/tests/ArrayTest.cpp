/*
 * Tests of lang::Array growth, resizing, removal, insertion, self-referencing add, assignment and
 * range checks, plus lang::Tuple construction. Two of the tests track element destruction with
 * TrackedObject and a death counter.
 */
#include <lang/Array.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <lang/Tuple.h>

#include "TrackedObject.h"

#include <gtest/gtest.h>

using namespace lang;

namespace {

struct Twelve {
    int a, b, c;
};

struct ThirtyTwo {
    double v[4];
};

// The first growth gives about 32 bytes of storage, rounded up to whole elements: char 32, int 8,
// a 12-byte record 3, and a 32-byte record 1. Later growth doubles it, 1 to 2 and 8 to 16.
TEST(Array, FirstGrowthFillsThirtyTwoBytes) {
    Array<char> bytes;
    bytes.add('x');
    EXPECT_EQ(32, bytes.capacity());
    Array<int> ints;
    ints.add(1);
    EXPECT_EQ(8, ints.capacity());
    Array<Twelve> records;
    records.add(Twelve{});
    EXPECT_EQ(3, records.capacity());
    Array<ThirtyTwo> large;
    large.add({});
    EXPECT_EQ(1, large.capacity());
    large.add({});
    EXPECT_EQ(2, large.capacity());
    for (int i = 0; i < 8; ++i)
        ints.add(i);
    EXPECT_EQ(16, ints.capacity());
}

// A shrinking resize keeps the capacity and writes the given value into the slots it leaves, here
// 0.
TEST(Array, ResizeFillsAndResetsWithoutShrinking) {
    Array<int> a;
    a.resize(10, 7);
    ASSERT_EQ(10, a.size());
    for (int v : a)
        EXPECT_EQ(7, v);
    const int cap = a.capacity();
    a.resize(4, 0);
    EXPECT_EQ(4, a.size());
    EXPECT_EQ(cap, a.capacity());
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(0, a.begin()[i]);
    a.clear();
    EXPECT_EQ(0, a.size());
    EXPECT_EQ(cap, a.capacity());
}

// remove must destroy the element at once, shift the rest down and reset the freed slot.
TEST(Array, RemoveReleasesAtOnceAndKeepsOrder) {
    int deaths = 0;
    Array<Ptr<TrackedObject>> a;
    TrackedObject* first = new TrackedObject(&deaths);
    TrackedObject* second = new TrackedObject(&deaths);
    a.add(first);
    a.add(second);
    a.remove(0);
    EXPECT_EQ(1, deaths);
    EXPECT_EQ(1, a.size());
    EXPECT_EQ(second, a[0].ptr());
    // The slot past the new size holds an empty Ptr, not a second reference to the moved object.
    EXPECT_EQ(nullptr, a.begin()[1].ptr());
}

// a[0] refers into the array's own storage, so add and resize must copy the value before
// reallocating or shifting frees it.
TEST(Array, AddOwnElementWhileGrowing) {
    Array<String> a;
    a.add("a string long enough to be on the heap");
    while (a.size() < a.capacity())
        a.add(a[0]);
    ASSERT_EQ(a.size(), a.capacity());
    a.add(a[0]);
    EXPECT_EQ(String("a string long enough to be on the heap"), a[a.size() - 1]);
    a.resize(5, a[0]);
    EXPECT_EQ(a[0], a[4]);
}

TEST(Array, InsertBeforeIndex) {
    Array<int> a;
    for (int i : {1, 2, 4})
        a.add(i);
    // add(index, value) inserts before index; the later add(5, 5) has index equal to the size and
    // appends.
    a.add(2, 3);
    a.add(0, 0);
    a.add(5, 5);
    ASSERT_EQ(6, a.size());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(i, a[i]);
}

TEST(Array, AssignmentKeepsCapacityAndIndexOf) {
    Array<int> big;
    big.resize(10, 1);
    Array<int> small;
    for (int i : {4, 5, 6})
        small.add(i);
    big = small;
    EXPECT_EQ(3, big.size());
    // Assigning a smaller array keeps the larger storage.
    EXPECT_EQ(10, big.capacity());
    EXPECT_EQ(1, big.indexOf(5));
    EXPECT_EQ(-1, big.indexOf(9));
    Array<int> copy(small);
    EXPECT_EQ(6, copy[2]);
}

// Element access and remove do no range test in shipped builds, where they sit
// in every inner loop; callers keep indexes in range. Debug builds assert.
TEST(ArrayDeathTest, OutOfRangeAccessIsCaughtInDebugBuildsOnly) {
    Array<int> a;
    a.add(1);
#ifdef NDEBUG
    // A slot past the size but within the capacity is plain storage.
    a[1] = 5;
    EXPECT_EQ(1, a.size());
    EXPECT_EQ(5, a.begin()[1]);
#else
    // The patterns match the assert message, which includes the function name and the condition
    // text.
    EXPECT_DEATH(a[1] = 0, "operator\\[\\].*Assertion `i >= 0 && i < m_size' failed");
    EXPECT_DEATH(a.remove(-1), "remove.*Assertion `i >= 0 && i < m_size' failed");
#endif
}

// A default Tuple value-initializes both members, so numbers start at zero.
TEST(Tuple, PlainPair) {
    Tuple<String, int> t("name", 3);
    Tuple<String, int> copy(t);
    EXPECT_EQ(String("name"), copy.first);
    EXPECT_EQ(3, copy.second);
    Tuple<int, float> zero;
    EXPECT_EQ(0, zero.first);
    EXPECT_EQ(0.f, zero.second);
}

} // namespace
