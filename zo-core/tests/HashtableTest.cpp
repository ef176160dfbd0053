/*
 * Checks the Hashtable's observable behaviour: growth to the capacities Hashtable_getLargerInt
 * yields, the string and integer hashes, the order in which iteration visits buckets and chains,
 * reuse of freed pairs, and copying and merging. Many tests pick colliding keys such as 5, 42, 79
 * and 116, which all give 5 modulo 37, so chain order shows through keysOf. Tables holding
 * CountedValue measure allocation through CountedValue::live(), which rises and falls with the
 * instances alive, so a test can tell whether a step made or freed a pair.
 */
#include <lang/Hashtable.h>
#include <lang/Ptr.h>
#include <lang/String.h>

#include "CountedValue.h"
#include "TrackedObject.h"

#include <gtest/gtest.h>

#include <vector>

using namespace lang;

namespace {

typedef Hashtable<int, int> IntTable;

// Collects keys in the order the iterator visits them, bucket by bucket and along each chain;
// tests compare this vector to show where each key landed.
template <class K, class V, class H>
std::vector<K> keysOf(const Hashtable<K, V, H>& t) {
    std::vector<K> keys;
    for (auto it = t.begin(); it != t.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

} // namespace

// Each expected value is strictly above n and at least 37, also for 0 and negative input; the
// capacities seen in the growth tests below follow the same sequence.
TEST(Hashtable, LargerIntIsStrictlyGreater) {
    const struct {
        int n;
        int expected;
    } cases[] = {{0, 37},      {36, 37},        {37, 67},        {66, 67},          {67, 131},
                 {65543, 129403}, {129402, 129403}, {129403, 258807}, {200000, 329403}, {-5, 37}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Hashtable_getLargerInt(c.n)) << c.n;
}

// Growth runs when count + 1 reaches (int)(capacity * 0.75) before the new entry goes in: with
// capacity 37 the limit is 27, so the 27th put moves to 67; 67 gives 50, 131 gives 98 and 257
// gives 192.
TEST(Hashtable, GrowsBeforeTheInsertionThatReachesTheThreshold) {
    IntTable t;
    EXPECT_EQ(0, t.capacity());
    // Insertion number -> capacity right after it.
    const struct {
        int insertion;
        int capacity;
    } steps[] = {{1, 37}, {26, 37}, {27, 67}, {49, 67}, {50, 131}, {97, 131}, {98, 257}, {191, 257}, {192, 521}};
    int inserted = 0;
    for (const auto& s : steps) {
        // Keys 0, 1, 2 and on are put until the count matches the step's insertion number, so each
        // check sees the capacity right after that put.
        while (inserted < s.insertion)
            t.put(inserted++, 0);
        EXPECT_EQ(s.capacity, t.capacity()) << "after insertion " << s.insertion;
    }
    EXPECT_EQ(192, t.size());
}

// The subscript runs the growth check before looking the key up, so writing to the present key 3
// with 26 entries still grows 37 to 67 while the size stays 26.
TEST(Hashtable, GrowthAlsoRunsForPresentKeysAndTheConstForm) {
    IntTable t;
    for (int i = 0; i < 26; ++i)
        t.put(i, i);
    EXPECT_EQ(3, t.get(3));
    EXPECT_TRUE(t.containsKey(3));
    EXPECT_EQ(37, t.capacity()) << "reads never grow";
    t[3] = 30;
    EXPECT_EQ(67, t.capacity());
    EXPECT_EQ(26, t.size());

    IntTable u;
    for (int i = 0; i < 26; ++i)
        u.put(i, i);
    const IntTable& cu = u;
    // The const subscript also grows the table it reads, which shows through u.capacity().
    EXPECT_EQ(3, cu[3]);
    EXPECT_EQ(67, u.capacity());
}

// Expected hashes follow h = 31 * h + c over chars taken as signed: "abc" gives 97 * 961 + 98 * 31
// + 99 = 96354, and the byte 0xe9 counts as 233 - 256 = -23.
TEST(Hashtable, StringHashIsJavasForAsciiAndSignedAboveIt) {
    const struct {
        const char* text;
        int hash;
    } cases[] = {{"", 0},
                 {"a", 97},
                 {"abc", 96354},
                 {"hello world", 1794106052},
                 {"The quick brown fox jumps over the lazy dog", -609428141},
                 {"\xe9", -23},
                 {"caf\xe9", 3045665}};
    for (const auto& c : cases)
        EXPECT_EQ(c.hash, Hash<String>()(c.text)) << c.text;
    // Integer hashes are the value itself, negative values included.
    EXPECT_EQ(-7, Hash<int>()(-7));
    EXPECT_EQ(65535, Hash<unsigned short>()(65535));
}

TEST(Hashtable, BucketUsesTheSignedHashMasked) {
    // "a" sits in bucket 97 % 37 = 23; "\xe9" (hash -23) in 2147483625 % 37 = 36.
    // An unsigned byte (233 % 37 = 11) would put it first.
    Hashtable<String, int> t;
    t.put("\xe9", 1);
    t.put("a", 2);
    // Iteration visits bucket 23 before bucket 36, so "a" comes first although it was put second.
    EXPECT_EQ((std::vector<String>{"a", "\xe9"}), keysOf(t));
}

TEST(Hashtable, IteratesBucketsInOrderHeadThenNewestChained) {
    IntTable t;
    for (int k : {5, 42, 79, 116, 2, 39}) // 5, 42, 79, 116 share bucket 5; 2, 39 bucket 2
        t.put(k, k * 10);
    // Bucket 2 comes before bucket 5; within bucket 5 the head 5 is followed by the chained keys
    // newest first, because each new node is linked right after the head.
    EXPECT_EQ((std::vector<int>{2, 39, 5, 116, 79, 42}), keysOf(t));

    t.remove(5); // a head stays in place, free
    EXPECT_EQ((std::vector<int>{2, 39, 116, 79, 42}), keysOf(t));
    t.put(153, 0); // reuses the free head
    EXPECT_EQ((std::vector<int>{2, 39, 153, 116, 79, 42}), keysOf(t));
    t.remove(79); // a chained node is unlinked
    t.put(190, 0); // no free pair: linked right after the head
    EXPECT_EQ((std::vector<int>{2, 39, 153, 190, 116, 42}), keysOf(t));
    EXPECT_EQ(6, t.size());
    // Value 1160 shows the chained node 116 kept its value through the removals and reuse around
    // it.
    EXPECT_EQ(1160, t.get(116));
}

// After clear the chain's pairs are reused from the tail toward the head, so the newest key ends
// up in the head and iteration shows the puts in reverse.
TEST(Hashtable, ReusesTheLastFreePairOfTheChain) {
    IntTable t;
    for (int k : {5, 42, 79})
        t.put(k, 0); // chain: head 5, 79, 42
    t.clear();       // all three pairs stay, free
    EXPECT_EQ(0, t.size());
    EXPECT_EQ(37, t.capacity());
    t.put(116, 0); // last free pair: the old 42 node
    t.put(153, 0); // then the old 79 node
    t.put(190, 0); // then the head
    EXPECT_EQ((std::vector<int>{190, 153, 116}), keysOf(t));
}

// Growth rehashes each bucket's head before its chained nodes; since each put links after the
// head, the chain head 1, then 4959, 2480 comes back as 1, 2480, 4959.
TEST(Hashtable, GrowthReinsertsHeadThenChainReversingChains) {
    IntTable t;
    for (int k : {1, 2480, 4959}) // 2480 = 37 * 67 + 1: bucket 1 in both sizes
        t.put(k, k);
    EXPECT_EQ((std::vector<int>{1, 4959, 2480}), keysOf(t));
    // Filler keys from 2 up bring the count to 26, one below the limit 27 for capacity 37, so the
    // following put of 100 triggers growth.
    for (int k = 2; t.size() < 26; ++k)
        t.put(k, k);
    EXPECT_EQ(37, t.capacity());
    t.put(100, 100);
    EXPECT_EQ(67, t.capacity());
    std::vector<int> keys = keysOf(t);
    // Bucket 0 of capacity 67 stays empty, since no key put is a multiple of 67, so the first
    // three keys visited are the whole of bucket 1.
    keys.resize(3);
    EXPECT_EQ((std::vector<int>{1, 2480, 4959}), keys);
    for (int k : {1, 2480, 4959, 100, 2, 24})
        EXPECT_EQ(k, t.get(k));
}

TEST(Hashtable, AbsentKeysGiveTheDefaultWithoutAllocating) {
    // The third constructor argument is what get returns for absent keys; an initial capacity of 0
    // leaves the table with no buckets.
    Hashtable<String, String> t(0, 0.75f, "none");
    EXPECT_EQ(String("none"), t.get("x"));
    EXPECT_FALSE(t.containsKey("x"));
    EXPECT_TRUE(t.getIterator("x") == t.end());
    t.remove("x");
    // None of the reads, the iterator lookup or the remove of an absent key allocated buckets.
    EXPECT_EQ(0, t.capacity());
    EXPECT_TRUE(t.begin() == t.end());

    Hashtable<String, Ptr<TrackedObject>> objects;
    // With no default given, a missing key yields V(), here a null Ptr.
    EXPECT_EQ(nullptr, objects.get("missing").ptr());
}

// Unlike get, the subscript inserts an absent key holding the default value, and it does so
// through a const reference too.
TEST(Hashtable, SubscriptInsertsAnAbsentKeyAsAnEntry) {
    Hashtable<String, String> t(0, 0.75f, "none");
    EXPECT_EQ(String("none"), t["a"]);
    const Hashtable<String, String>& ct = t;
    EXPECT_EQ(String("none"), ct["b"]);
    EXPECT_EQ(2, t.size());
    EXPECT_TRUE(t.containsKey("a"));
    EXPECT_TRUE(t.containsKey("b"));
    EXPECT_EQ(2u, keysOf(t).size());
    t["a"] = "A";
    EXPECT_EQ(String("A"), t.get("a"));
}

TEST(Hashtable, ReadsLeaveNoTraceInTheChain) {
    const int live = CountedValue::live();
    Hashtable<int, CountedValue> values;
    values.put(5, 1);
    const int withEntry = CountedValue::live();
    // Every key 42 + 37k falls in bucket 5 at capacity 37, so each lookup walks the chain of key 5
    // and misses.
    for (int k = 42; k < 42 + 37 * 100; k += 37) { // misses in bucket 5
        EXPECT_EQ(0, values.get(k).value());
        EXPECT_FALSE(values.containsKey(k));
    }
    // An unchanged live count after 200 misses shows that lookups neither build nor leave behind a
    // spare pair.
    EXPECT_EQ(withEntry, CountedValue::live()) << "a miss must not prepare a pair";
    // The put itself did create instances, so the counter can see the allocations the check above
    // rules out.
    EXPECT_GT(withEntry, live);
}

TEST(Hashtable, RemoveFreesChainedNodesButKeepsHeads) {
    Hashtable<int, CountedValue> t;
    t.put(5, 1);
    t.put(42, 2); // chained after head 5
    const int live = CountedValue::live();
    t.remove(42);
    EXPECT_EQ(live - 1, CountedValue::live()) << "the chained node is freed";
    t.remove(5);
    EXPECT_EQ(live - 1, CountedValue::live()) << "the head stays, holding V()";
    EXPECT_EQ(0, t.size());
    EXPECT_FALSE(t.containsKey(5));
    // Removing a key that is already gone leaves the count at 0.
    t.remove(5);
    EXPECT_EQ(0, t.size());
}

TEST(Hashtable, ClearKeepsNodesAndCapacity) {
    Hashtable<int, CountedValue> t;
    for (int k = 0; k < 40; ++k)
        t.put(k * 37, k); // one long chain in bucket 0
    const int live = CountedValue::live();
    const int capacity = t.capacity();
    // Clear drops entries but no pair: live instances and capacity stay as they were.
    t.clear();
    EXPECT_EQ(live, CountedValue::live());
    EXPECT_EQ(capacity, t.capacity());
    EXPECT_EQ(0, t.size());
    EXPECT_TRUE(t.begin() == t.end());
    t.put(74, 7);
    EXPECT_EQ(live, CountedValue::live()) << "a free pair is reused";
    EXPECT_EQ(7, t.get(74).value());
}

// Assignment puts the source's entries, in the source's iteration order, into a table of the same
// capacity; chain 5, 116, 79, 42 is put head first with each node linked after it, so it reads 5,
// 42, 79, 116 in the copy. The default -1 is carried over.
TEST(Hashtable, AssignmentRebuildsInTheSourceIterationOrder) {
    IntTable source(0, 0.75f, -1);
    for (int k : {5, 42, 79, 116, 2})
        source.put(k, k);
    IntTable copy;
    copy = source;
    EXPECT_EQ((std::vector<int>{2, 5, 116, 79, 42}), keysOf(source));
    EXPECT_EQ((std::vector<int>{2, 5, 42, 79, 116}), keysOf(copy)) << "the chain is rebuilt newest first";
    EXPECT_EQ(source.capacity(), copy.capacity());
    EXPECT_EQ(5, copy.size());
    EXPECT_EQ(-1, copy.get(1000));
    // Self-assignment keeps every entry.
    copy = copy;
    EXPECT_EQ(5, copy.size());

    IntTable constructed(source);
    // Copy construction yields the same order as assignment.
    EXPECT_EQ(keysOf(copy), keysOf(constructed));
}

TEST(Hashtable, AssignmentFromAnEmptyTableResetsEverything) {
    IntTable target(10, 0.75f, 99);
    target.put(1, 1);
    IntTable empty(0, 0.75f, 7);
    // The target had a capacity from its constructor argument 10 and one entry; assignment from a
    // capacity-0 table leaves it with no buckets and no entries.
    target = empty;
    EXPECT_EQ(0, target.capacity());
    EXPECT_EQ(0, target.size());
    EXPECT_EQ(0, target.get(1)) << "the default value goes back to V()";
}

// Merge puts the other table's entries in its iteration order, so the chain 5, 79, 42 is put head
// first and comes out as 5, 42, 79, while the existing key 10 takes the other table's value.
TEST(Hashtable, MergePutsInTheOtherTablesOrder) {
    IntTable other;
    for (int k : {5, 42, 79, 10})
        other.put(k, k);
    EXPECT_EQ((std::vector<int>{5, 79, 42, 10}), keysOf(other));
    IntTable t;
    t.put(2, 2);
    t.put(10, -1);
    t.merge(other);
    // Put in insertion order (5, 42, 79) the chain would read 5, 79, 42.
    EXPECT_EQ((std::vector<int>{2, 5, 42, 79, 10}), keysOf(t));
    EXPECT_EQ(10, t.get(10));
    // Merging a table into itself adds no entries.
    t.merge(t);
    EXPECT_EQ(5, t.size());
}

TEST(Hashtable, IteratorFromAKeyContinuesInIterationOrder) {
    IntTable t;
    for (int k : {5, 42, 79, 2, 10})
        t.put(k, k);
    // getIterator starts at the key and increments in the normal bucket-and-chain order: of 2, 5,
    // 79, 42, 10 only 42 and 10 follow 79.
    auto it = t.getIterator(79);
    ASSERT_TRUE(it != t.end());
    EXPECT_EQ(79, it.key());
    std::vector<int> rest;
    for (++it; it != t.end(); ++it)
        rest.push_back(it.key());
    EXPECT_EQ((std::vector<int>{42, 10}), rest);
    // value() on the iterator is a writable reference into the table.
    t.getIterator(42).value() = 420;
    EXPECT_EQ(420, t.get(42));
}

TEST(Hashtable, ConstructorWithInitialCapacityTakesTheNextPrime) {
    // Initial capacity 100 is raised to 131, and load factor 0.5 sets the growth limit to
    // (int)(131 * 0.5) = 65.
    IntTable t(100, 0.5f);
    EXPECT_EQ(131, t.capacity());
    for (int k = 0; k < 64; ++k)
        t.put(k, k);
    EXPECT_EQ(131, t.capacity());
    t.put(64, 64); // count + 1 = 65 >= (int)(131 * 0.5) = 65
    EXPECT_EQ(257, t.capacity());
}
