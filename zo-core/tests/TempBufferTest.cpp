/*
 * Tests ByteTempBuffer against the lang_Globals arena it takes memory from. Each buffer takes
 * bytes rounded up to 16 from the top of the arena, plus one of MAX_SLOTS records. Releasing the
 * topmost buffer returns its bytes at once, while releasing a lower one is held until those above
 * it go. Requests that do not fit in the bytes or records left come from the heap. Each test
 * starts with init(1024) and ends with cleanup, and reads the arena through GlobalStorage.
 */
#include <lang/ByteTempBuffer.h>
#include <lang/GlobalStorage.h>
#include <lang/lang_Globals.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <type_traits>

using namespace lang;

static_assert(!std::is_copy_constructible<ByteTempBuffer>::value, "a copy would release twice");
static_assert(!std::is_copy_assignable<ByteTempBuffer>::value, "a copy would release twice");

namespace {

class TempBuffer : public testing::Test {
protected:
    void SetUp() override { lang_Globals::init(1024); }
    void TearDown() override { lang_Globals::cleanup(); }

    static lang_Globals* arena() { return GlobalStorage::sm_instance.m_langGlobals; }

    // Every pointer handed out, from the arena or the heap, is expected to be 16-byte aligned.
    static bool aligned(const void* p) { return reinterpret_cast<uintptr_t>(p) % 16 == 0; }
};

} // namespace

// After cleanup no arena exists. The first buffer creates one of 65536 bytes, and destroying the
// buffer brings used back to 0 without removing the arena.
TEST_F(TempBuffer, ArenaIsCreatedOnFirstUse) {
    lang_Globals::cleanup();
    ASSERT_EQ(nullptr, arena());
    {
        ByteTempBuffer b(10);
        ASSERT_NE(nullptr, arena());
        EXPECT_EQ(65536, arena()->capacity());
        EXPECT_EQ(16, arena()->used());
    }
    EXPECT_EQ(0, arena()->used());
}

// Sizes of zero or below take no bytes but still take a record, and 100 rounds up to 112.
TEST_F(TempBuffer, SizesRoundUpToSixteen) {
    const struct {
        int n;
        int used;
    } cases[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {100, 112}, {-5, 0}};
    for (const auto& c : cases) {
        ByteTempBuffer b(c.n);
        EXPECT_EQ(c.used, arena()->used()) << c.n;
        EXPECT_EQ(1, arena()->slotCount()) << "every buffer takes a record";
        EXPECT_TRUE(aligned(b.ptr()));
    }
    EXPECT_EQ(0, arena()->slotCount());
}

// a takes 112 bytes, with b above it at 32. Freeing a first leaves 144 used and both records until
// b, the top, goes and both are reclaimed together.
TEST_F(TempBuffer, ReleaseOutOfOrderIsDeferredUntilTheTopGoes) {
    auto a = std::make_unique<ByteTempBuffer>(100);
    auto b = std::make_unique<ByteTempBuffer>(20);
    EXPECT_EQ(a->ptr() + 112, b->ptr());
    a.reset();
    EXPECT_EQ(144, arena()->used());
    EXPECT_EQ(2, arena()->slotCount());
    b.reset();
    EXPECT_EQ(0, arena()->used());
    EXPECT_EQ(0, arena()->slotCount());
}

TEST_F(TempBuffer, ReleaseInReverseOrderReturnsBytesAtOnce) {
    auto a = std::make_unique<ByteTempBuffer>(100);
    auto b = std::make_unique<ByteTempBuffer>(20);
    b.reset();
    EXPECT_EQ(112, arena()->used());
    a.reset();
    EXPECT_EQ(0, arena()->used());
}

// A default-constructed handle holds no record, so destroying it leaves a's 32 bytes and record in
// place.
TEST_F(TempBuffer, DefaultHandleHoldsNothing) {
    ByteTempBuffer a(32);
    {
        ByteTempBuffer none;
        EXPECT_EQ(nullptr, none.ptr());
    }
    EXPECT_EQ(32, arena()->used());
    EXPECT_EQ(1, arena()->slotCount());
}

TEST_F(TempBuffer, RequestThatDoesNotFitComesFromTheHeap) {
    // Holding 48 of 64 bytes, the arena cannot fit 32 more, so big comes from the heap, yet it is
    // aligned and writable. fits still takes 16 from the arena, and the 1 MiB buffer comes from
    // the heap too.
    lang_Globals::init(64);
    ByteTempBuffer a(48);
    {
        ByteTempBuffer big(32);
        EXPECT_EQ(48, arena()->used());
        EXPECT_EQ(1, arena()->slotCount());
        EXPECT_TRUE(aligned(big.ptr()));
        std::memset(big.ptr(), 0x5a, 32);
        ByteTempBuffer fits(16);
        EXPECT_EQ(64, arena()->used());
    }
    EXPECT_EQ(48, arena()->used());
    ByteTempBuffer huge(1 << 20);
    std::memset(huge.ptr(), 0, 1 << 20);
}

// With all 32 records taken by one-byte buffers, the next buffer comes from the heap even though
// bytes are left.
TEST_F(TempBuffer, ThirtyThirdLiveBufferComesFromTheHeap) {
    std::unique_ptr<ByteTempBuffer> buffers[lang_Globals::MAX_SLOTS];
    for (auto& b : buffers)
        b = std::make_unique<ByteTempBuffer>(1);
    EXPECT_EQ(32, arena()->slotCount());
    {
        ByteTempBuffer extra(1);
        EXPECT_EQ(32 * 16, arena()->used());
        EXPECT_EQ(32, arena()->slotCount());
        extra.ptr()[0] = 1;
    }
    for (auto& b : buffers)
        b.reset();
    EXPECT_EQ(0, arena()->used());
}

#ifndef NDEBUG
// A second thread taking a buffer while another thread's buffer is live trips a debug assertion
// mentioning two threads. The threadsafe style runs the death test in a fresh process.
TEST_F(TempBuffer, SecondThreadOnABusyArenaAsserts) {
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    ByteTempBuffer mine(16);
    EXPECT_DEATH(std::thread([] { ByteTempBuffer theirs(16); }).join(), "two threads");
}
#endif

// Once the arena is empty, a buffer taken on another thread is accepted.
TEST_F(TempBuffer, AnotherThreadMayUseTheArenaOnceItIsEmpty) {
    { ByteTempBuffer mine(16); }
    std::thread([] { ByteTempBuffer theirs(16); }).join();
    EXPECT_EQ(0, arena()->used());
}
