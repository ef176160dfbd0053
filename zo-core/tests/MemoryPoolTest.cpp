/*
 * Checks lang::MemoryPool, which hands out integer handles to blocks inside one growable buffer,
 * each block's data preceded by an 8-byte header of two ints. The tests work out offsets, used
 * bytes and growth sizes from that layout. Freed handles are reused last-freed-first before new
 * ones are issued. Freeing a block shrinks used() only when it is the last block, and compact()
 * slides the live blocks down to close the gaps. The helpers reach data only through get(), so
 * every check follows the handle rather than a kept pointer.
 */
#include <lang/Integer.h>
#include <lang/MemoryPool.h>
#include <lang/String.h>

#include <gtest/gtest.h>

#include <cstring>

using lang::MemoryPool;

namespace {

// Copies the two header ints that sit just before the data get() returns, so it relies on data
// starting right after the 8-byte header.
void header(const MemoryPool& pool, int handle, int* words) {
    std::memcpy(words, pool.get(handle) - 8, 8);
}

void fill(MemoryPool& pool, int handle, int n, char c) {
    std::memset(pool.get(handle), c, n);
}

bool filled(const MemoryPool& pool, int handle, int n, char c) {
    for (int i = 0; i < n; ++i) {
        if (pool.get(handle)[i] != c)
            return false;
    }
    return true;
}

TEST(MemoryPool, BlockLayoutAndUsedBytes) {
    MemoryPool pool(64, 0, "layout");
    EXPECT_EQ(64, pool.size());
    EXPECT_EQ(lang::Integer::MAX_VALUE, pool.maxSize());

    // allocate(10) takes 8 header bytes plus 10 data bytes, so used() reaches 18, and the header's
    // second word also records 18.
    const int a = pool.allocate(10);
    EXPECT_EQ(0, a);
    EXPECT_EQ(18, pool.used());
    int words[2];
    header(pool, a, words);
    EXPECT_EQ(1, words[0]);
    EXPECT_EQ(18, words[1]);

    // Blocks start on 4-byte boundaries: a ends at 18, so b's header goes at 20 and its data at
    // 28, leaving used() at 28 + 5 = 33.
    const int b = pool.allocate(5);
    EXPECT_EQ(1, b);
    EXPECT_EQ(20, pool.get(b) - pool.get(a)); // next header at offset 20
    EXPECT_EQ(33, pool.used());
    EXPECT_EQ(2, pool.blocksAllocated());
}

TEST(MemoryPool, UnallocShrinksUsedOnlyForTheLastBlock) {
    MemoryPool pool(128, 0, "unalloc");
    // Layout: a spans 0..18, b has its header at 20 and data up to 34, and c has its header at 36
    // (34 rounded up) and data up to 47.
    const int a = pool.allocate(10);
    const int b = pool.allocate(6);
    const int c = pool.allocate(3);
    EXPECT_EQ(47, pool.used());

    pool.unalloc(c);
    EXPECT_EQ(36, pool.used()); // c's header started at 36
    pool.unalloc(a);
    EXPECT_EQ(36, pool.used()); // a gap, kept until compact
    EXPECT_EQ(1, pool.blocksAllocated());

    // b's data sits 20 bytes past a's data, so get(b) - 20 is a's old data position, where
    // compact() should move b.
    fill(pool, b, 6, 'b');
    char* first = pool.get(b) - 20;
    pool.compact();
    EXPECT_EQ(first, pool.get(b));
    // After compaction only b remains, at the pool start: 8 header bytes plus 6 data bytes.
    EXPECT_EQ(14, pool.used());
    EXPECT_TRUE(filled(pool, b, 6, 'b'));
}

TEST(MemoryPool, FreedHandlesAreReusedLastInFirstOut) {
    MemoryPool pool(256, 0, "handles");
    const int a = pool.allocate(4);
    const int b = pool.allocate(4);
    pool.allocate(4);
    // Freeing a and then b pushes them in that order, so b is handed out first.
    pool.unalloc(a);
    pool.unalloc(b);
    EXPECT_EQ(b, pool.allocate(8));
    EXPECT_EQ(a, pool.allocate(8));
    // With no freed handles left, the next handle is a fresh one, 3, after the three already
    // issued.
    EXPECT_EQ(3, pool.allocate(8));
    EXPECT_EQ(4, pool.blocksAllocated());
}

TEST(MemoryPool, FreeOrUnknownHandlesAreIgnored) {
    MemoryPool pool(256, 0, "ignore");
    const int a = pool.allocate(4);
    const int b = pool.allocate(4);
    pool.unalloc(a);
    const int used = pool.used();
    // a is already free, -1 and 99 were never valid, and 2 was never issued, since only 0 and 1
    // exist; none of these may change used() or the block count.
    for (int handle : {a, -1, 2, 99})
        pool.unalloc(handle);
    EXPECT_EQ(used, pool.used());
    EXPECT_EQ(1, pool.blocksAllocated());

    // One free entry for a: the next two allocations get distinct handles.
    const int x = pool.allocate(4);
    const int y = pool.allocate(4);
    // If the second unalloc(a) had recorded a again, x and y would both be a.
    EXPECT_EQ(a, x);
    EXPECT_NE(x, y);
    EXPECT_NE(b, y);
    EXPECT_NE(pool.get(x), pool.get(y));
}

TEST(MemoryPool, CompactMovesBlocksDownInAddressOrderKeepingBytes) {
    MemoryPool pool(512, 0, "compact");
    int h[6];
    for (int i = 0; i < 6; ++i) {
        // Sizes run 13, 20, 27, ... 48, and each block is filled with its own letter, so a move
        // that mixes up or cuts bytes shows in the checks below.
        h[i] = pool.allocate(13 + 7 * i);
        fill(pool, h[i], 13 + 7 * i, static_cast<char>('a' + i));
    }
    // h[0] is the lowest block, so its data address is where the first surviving block lands after
    // compaction.
    char* base = pool.get(h[0]);
    for (int i : {0, 2, 3})
        pool.unalloc(h[i]);
    // Reuse handle 3 for a block at the end, so handle order differs from address order.
    const int late = pool.allocate(9);
    fill(pool, late, 9, 'z');
    pool.compact();

    EXPECT_EQ(base, pool.get(h[1]));
    EXPECT_LT(pool.get(h[1]), pool.get(h[4]));
    EXPECT_LT(pool.get(h[4]), pool.get(h[5]));
    EXPECT_LT(pool.get(h[5]), pool.get(late));
    // base is the pool start plus 8, so the end of late's data minus (base - 8) gives the bytes in
    // use after compaction.
    EXPECT_EQ(pool.get(late) + 9 - base + 8, pool.used());
    for (int i : {1, 4, 5})
        EXPECT_TRUE(filled(pool, h[i], 13 + 7 * i, static_cast<char>('a' + i)));
    EXPECT_TRUE(filled(pool, late, 9, 'z'));
}

TEST(MemoryPool, ResizeSizes) {
    struct Case {
        int initial;
        int max;
        int n;
        int size;
    } cases[] = {
        {100, 0, 0, 160},   // 150 raised to a multiple of 16
        {100, 0, 500, 500}, // n is not rounded
        {11, 0, 0, 32},     // 16.5 raised to 32
        {64, 80, 0, 80},    // growth held within the max size
        {64, 80, 90, 90},   // an explicit size is honoured
    };
    for (const Case& c : cases) {
        // Each case builds a pool with an initial size and a max size, then calls resize(n). An n
        // of 0 asks for the default growth, and any other n sets the size as given, even above the
        // max.
        MemoryPool pool(c.initial, c.max, "resize");
        EXPECT_EQ(c.initial, pool.size());
        pool.resize(c.n);
        EXPECT_EQ(c.size, pool.size()) << c.initial << " " << c.n;
    }
}

TEST(MemoryPool, GrowthKeepsBlocksAndStaysWithinMaxSize) {
    // a's 30 data bytes plus header end at 38; the next header at 40 plus 28 bytes reaches 68,
    // past 64, so the pool grows to 96 and must carry a's bytes over.
    MemoryPool unlimited(64, 0, "grow");
    const int a = unlimited.allocate(30);
    fill(unlimited, a, 30, 'q');
    unlimited.allocate(20);
    EXPECT_EQ(96, unlimited.size());
    EXPECT_TRUE(filled(unlimited, a, 30, 'q'));

    // The same growth is held at the max size of 80, which still covers the 68 bytes needed.
    MemoryPool limited(64, 80, "limit");
    limited.allocate(30);
    limited.allocate(20);
    EXPECT_EQ(80, limited.size());
}

TEST(MemoryPool, FailedAllocationThrowsAndKeepsThePool) {
    // Initial and max size are both 64, so the pool cannot grow; 20 bytes plus the header leave
    // used() at 28.
    MemoryPool pool(64, 64, "full");
    const int a = pool.allocate(20);
    char* data = pool.get(a);
    // 40 needs 28 + 8 + 40 = 76 bytes, over 64. The negative sizes and those near
    // Integer::MAX_VALUE must also be refused, not wrapped into a size that looks small.
    for (int n : {40, -1, -12, lang::Integer::MIN_VALUE, lang::Integer::MAX_VALUE - 11, lang::Integer::MAX_VALUE}) {
        try {
            pool.allocate(n);
            FAIL() << n;
        } catch (lang::OutOfMemoryException& e) {
            EXPECT_EQ(lang::String(""), e.getMessage().format());
        }
        // Each refusal must leave the size, used bytes, block count and data address as they were.
        EXPECT_EQ(64, pool.size());
        EXPECT_EQ(28, pool.used());
        EXPECT_EQ(1, pool.blocksAllocated());
        EXPECT_EQ(data, pool.get(a));
    }
    EXPECT_EQ(1, pool.allocate(20)); // 28 + 32 fits
}

TEST(MemoryPool, NameKeepsAtMost31Characters) {
    // Names are cut to 31 characters, and a null name reads back as an empty string.
    EXPECT_STREQ("abcdefghijklmnopqrstuvwxyz01234",
                 MemoryPool(16, 0, "abcdefghijklmnopqrstuvwxyz0123456789").name());
    EXPECT_STREQ("", MemoryPool(16, 0, nullptr).name());
}

} // namespace
