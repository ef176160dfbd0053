/*
 * Exercises the io stream classes with gtest. ScriptedStream records every read size it is asked
 * for, so the tests can check how the default skip and the draining ByteArrayInputStream
 * constructors split their reads. FilterInputStream and FilterOutputStream are checked for the
 * byte counters they keep around a wrapped stream. ByteArrayInputStream and ByteArrayOutputStream
 * are checked for negative sizes, seeks out of range, write limits and borrowed arrays. Each test
 * builds its own streams on the stack, so no state carries from one test to the next.
 */
#include <io/ByteArrayInputStream.h>
#include <io/ByteArrayOutputStream.h>
#include <io/FilterInputStream.h>
#include <io/FilterOutputStream.h>
#include <io/IOException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Serves a fixed number of bytes (value 0x5A), announcing what it is told,
// and records the size of every read it is asked for.
class ScriptedStream : public io::InputStream {
public:
    // bytes is the total number of 0x5A bytes that reads will hand out. announced is returned
    // unchanged by available(), so a test can report a wrong size or -1.
    ScriptedStream(int bytes, int announced) : m_left(bytes), m_announced(announced) {}

    int read(void* data, int size) override {
        // Records the requested size before any clamping, so asked also keeps zero sizes exactly
        // as the caller passed them.
        asked.push_back(size);
        // Clamps to the bytes left and to zero. With 44 bytes left and 256 asked, n is 44, and the
        // next call returns 0.
        const int n = std::max(std::min(m_left, size), 0);
        std::memset(data, 0x5A, n);
        m_left -= n;
        return n;
    }
    // Fails every seek, so the stream can only be consumed by reading.
    bool seek(int, SeekMode) override { return false; }
    // Returns the announced count rather than m_left, which shows whether a consumer sizes its
    // reads by available() or reads until a read comes back short.
    int available() const override { return m_announced; }
    lang::String toString() const override { return "scripted"; }

    // The sizes passed to read, in call order. Each case compares the whole list.
    std::vector<int> asked;

private:
    int m_left;
    int m_announced;
};

// Counts nothing and throws on every read.
class FailingStream : public io::InputStream {
public:
    // read and seek throw before delivering anything. ExceptionsLeaveTheCounter checks that the
    // wrapper's counter is left untouched.
    int read(void*, int) override { lang::throwError(io::IOException(lang::Format("broken"))); }
    bool seek(int, SeekMode) override { lang::throwError(io::IOException(lang::Format("broken"))); }
    int available() const override { return 0; }
    lang::String toString() const override { return "failing"; }
};

// Drops every write, so FilterOutputStream's count can be checked without a real sink.
class DiscardingStream : public io::OutputStream {
public:
    void write(const void*, int) override {}
    lang::String toString() const override { return "discard"; }
};

// Copies the first n bytes of the stream's buffer whatever the read position, so content can be
// compared after draining or reset.
std::vector<char> bytes(const io::ByteArrayInputStream& in, int n) {
    return std::vector<char>(in.data(), in.data() + n);
}

} // namespace

TEST(InputStreamTest, SeekModesHaveFixedValues) {
    EXPECT_EQ(0, io::InputStream::SEEKMODE_SET);
    EXPECT_EQ(1, io::InputStream::SEEKMODE_CUR);
    EXPECT_EQ(2, io::InputStream::SEEKMODE_END);
}

// skip is expected to read chunks of at most 256 bytes until n bytes are consumed or a read
// returns 0. An n of zero or below makes no read and skips 0. For 1000 bytes and n = 600 the reads
// are 256, 256 and then the remaining 88. An empty source gets one read of min(10, 256) = 10,
// which returns 0 and ends the loop.
TEST(InputStreamTest, DefaultSkipReadsChunksOfAtMost256) {
    struct Case {
        int bytes;
        int n;
        int skipped;
        std::vector<int> reads;
    } cases[] = {
        {300, 1000, 300, {256, 256, 256}}, // delivers 256 and 44; the third read returns 0
        {300, 0, 0, {}},
        {300, -5, 0, {}},
        {1000, 600, 600, {256, 256, 88}},
        {0, 10, 0, {10}},
    };
    for (const Case& c : cases) {
        // Announces -1. The expected read sizes depend only on n and on what each read delivers.
        ScriptedStream in(c.bytes, -1);
        EXPECT_EQ(c.skipped, in.skip(c.n)) << c.n;
        EXPECT_EQ(c.reads, in.asked) << c.n;
    }
}

// bytesRead follows the position. Reads add their count, SEEKMODE_SET sets the counter to the
// offset and SEEKMODE_CUR adds the offset (7 - 2 = 5). SEEKMODE_END leaves the counter at 5 even
// though the wrapped stream moves to 10, as available() of 0 shows.
TEST(FilterInputStreamTest, CounterFollowsReadsAndSeeks) {
    const char ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    io::ByteArrayInputStream memory(ten, 10);
    io::FilterInputStream in(&memory);
    char buf[4];
    EXPECT_EQ(4, in.read(buf, 4));
    EXPECT_EQ(4, in.bytesRead());
    EXPECT_TRUE(in.seek(7, io::InputStream::SEEKMODE_SET));
    EXPECT_EQ(7, in.bytesRead());
    EXPECT_TRUE(in.seek(-2, io::InputStream::SEEKMODE_CUR));
    EXPECT_EQ(5, in.bytesRead());
    EXPECT_TRUE(in.seek(0, io::InputStream::SEEKMODE_END));
    EXPECT_EQ(5, in.bytesRead());
    EXPECT_EQ(0, in.available());
    // toString is forwarded to the wrapped stream.
    EXPECT_EQ(lang::String("ByteArrayInputStream"), in.toString());

    // A seek that the wrapped stream refuses leaves the counter unchanged.
    EXPECT_FALSE(in.seek(-50, io::InputStream::SEEKMODE_CUR));
    EXPECT_EQ(5, in.bytesRead());
    EXPECT_TRUE(in.seek(2, io::InputStream::SEEKMODE_SET));
    // Seeking to 2 sets the counter to 2 and skipping 3 adds 3, giving 5.
    EXPECT_EQ(3, in.skip(3));
    EXPECT_EQ(5, in.bytesRead());
}

// When the wrapped stream throws, the exception passes through and bytesRead stays 0.
TEST(FilterInputStreamTest, ExceptionsLeaveTheCounter) {
    FailingStream failing;
    io::FilterInputStream in(&failing);
    char b;
    EXPECT_THROW(in.read(&b, 1), io::IOException);
    EXPECT_THROW(in.seek(3, io::InputStream::SEEKMODE_SET), io::IOException);
    EXPECT_EQ(0, in.bytesRead());
}

// bytesWritten sums the size argument of every write, including zero-sized ones: 3 + 0 + 8 = 11.
// toString reports the sink's name.
TEST(FilterOutputStreamTest, CountsRequestedSizes) {
    DiscardingStream sink;
    io::FilterOutputStream out(&sink);
    out.write("abc", 3);
    out.write("", 0);
    out.write("abcdefgh", 8);
    EXPECT_EQ(11, out.bytesWritten());
    EXPECT_EQ(lang::String("discard"), out.toString());
}

// skip is clamped to what remains: after 4 of 10 bytes are read, skip(100) skips 6. Seeking 3 back
// from the end leaves 3 available.
TEST(ByteArrayInputStreamTest, ReadSkipAndEnd) {
    const char ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    io::ByteArrayInputStream in(ten, 10);
    EXPECT_EQ(10, in.available());
    char buf[16];
    EXPECT_EQ(4, in.read(buf, 4));
    EXPECT_EQ(3, buf[3]);
    EXPECT_EQ(6, in.skip(100));
    EXPECT_EQ(0, in.available());
    EXPECT_EQ(0, in.read(buf, 4));
    EXPECT_TRUE(in.seek(-3, io::InputStream::SEEKMODE_END));
    EXPECT_EQ(3, in.available());
    EXPECT_EQ(lang::String("ByteArrayInputStream"), in.toString());
}

// SEEKMODE_SET accepts an offset beyond the data, so available() becomes 10 - 15 = -5. The next
// read returns that negative count without touching buf and puts the position at the end, so later
// reads return 0.
TEST(ByteArrayInputStreamTest, SeekPastTheEndIsNotClamped) {
    const char ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    io::ByteArrayInputStream in(ten, 10);
    EXPECT_TRUE(in.seek(15, io::InputStream::SEEKMODE_SET));
    EXPECT_EQ(-5, in.available());
    char buf[8];
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(-5, in.read(buf, 8));
    EXPECT_EQ('x', buf[0]);
    EXPECT_EQ(0, in.available());
    EXPECT_EQ(0, in.read(buf, 8));
}

// Seeks that would land before the start are refused and the position stays at 4. A negative skip
// moves backwards but stops at the start, so skip(-9) from 4 returns -4. A read with a negative
// size reads nothing.
TEST(ByteArrayInputStreamTest, PositionNeverGoesBelowZero) {
    const char ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    io::ByteArrayInputStream in(ten, 10);
    char b;
    EXPECT_EQ(4, in.skip(4));
    EXPECT_FALSE(in.seek(-3, io::InputStream::SEEKMODE_SET));
    EXPECT_FALSE(in.seek(-5, io::InputStream::SEEKMODE_CUR));
    EXPECT_FALSE(in.seek(-11, io::InputStream::SEEKMODE_END));
    EXPECT_EQ(6, in.available());
    EXPECT_EQ(-4, in.skip(-9));
    EXPECT_EQ(10, in.available());
    ASSERT_EQ(1, in.read(&b, 1));
    EXPECT_EQ(0, b);
    EXPECT_TRUE(in.seek(0, io::InputStream::SEEKMODE_SET));
    EXPECT_EQ(0, in.read(&b, -3));
    EXPECT_EQ(10, in.available());
}

TEST(ByteArrayInputStreamTest, KeepsAPrivateCopy) {
    char source[3] = {1, 2, 3};
    // The constructor copies the source bytes, so changing source afterwards is not seen through
    // data().
    io::ByteArrayInputStream in(source, 3);
    source[0] = 9;
    EXPECT_EQ(1, in.data()[0]);

    // reset with a null pointer resizes the buffer to 4 bytes. The old bytes 1, 2 and 3 stay and
    // the new byte is 0. On a fresh stream all four bytes are 0.
    in.reset(nullptr, 4); // the bytes already there stay
    EXPECT_EQ(4, in.available());
    EXPECT_EQ(std::vector<char>({1, 2, 3, 0}), bytes(in, 4));
    io::ByteArrayInputStream fresh;
    fresh.reset(nullptr, 4);
    EXPECT_EQ(std::vector<char>(4, 0), bytes(fresh, 4));
    // A negative size gives an empty stream, both through reset and through the constructor.
    in.reset(source, -2);
    EXPECT_EQ(0, in.available());
    io::ByteArrayInputStream negative(source, -1);
    EXPECT_EQ(0, negative.available());
}

// Constructing from a stream drains it into memory. A positive available() leads to a single read
// of that size, and the buffer keeps the announced size with zeros after whatever arrived (60 of
// 100). With -1 it reads 1024-byte chunks and stops after the first read that returns less than
// 1024: 2500 bytes take 1024, 1024 and 452, while 2048 bytes need a third read that returns 0. An
// announced 0 makes no read at all.
TEST(ByteArrayInputStreamTest, DrainsAnotherStream) {
    struct Case {
        int delivered;
        int announced;
        int size;
        std::vector<int> reads;
    } cases[] = {
        {60, 100, 100, {100}},                // a zero tail keeps the announced size
        {2500, -1, 2500, {1024, 1024, 1024}}, // the third read delivers 452
        {2048, -1, 2048, {1024, 1024, 1024}},
        {0, -1, 0, {1024}},
        {10, 0, 0, {}},
    };
    for (const Case& c : cases) {
        ScriptedStream source(c.delivered, c.announced);
        io::ByteArrayInputStream in(source);
        EXPECT_EQ(c.size, in.available()) << c.delivered;
        EXPECT_EQ(c.reads, source.asked) << c.delivered;
        // The drained stream takes its name from the source.
        EXPECT_EQ(lang::String("scripted"), in.toString());
        // Expected content: the delivered 0x5A bytes up to the final size, then zeros for any
        // announced tail.
        const int filled = std::min(c.delivered, c.size);
        std::vector<char> expected(filled, 0x5A);
        expected.resize(c.size, 0);
        EXPECT_EQ(expected, bytes(in, c.size));
    }
}

// A source that holds or announces more than the caller measured never fills more than asked.
TEST(ByteArrayInputStreamTest, DrainStopsAtTheMost) {
    struct Case {
        int delivered;
        int announced;
        int most;
        int size;
        std::vector<int> reads;
    } cases[] = {
        {2000, 2000, 100, 100, {100}},
        {2000, 2000000000, 100, 100, {100}},      // grown since it was measured
        {60, 100, 80, 80, {80}},                  // a zero tail up to the most
        {2500, -1, 1500, 1500, {1024, 476}},
        {2500, -1, 1024, 1024, {1024}},
        {10, 10, 0, 0, {}},
        {10, -1, -3, 0, {}},
    };
    // The limit caps both the single announced read and the chunked reads. With 2500 unknown bytes
    // and a limit of 1500, the reads are 1024 and then 1500 - 1024 = 476. With a limit of 1024 the
    // loop stops on reaching it, without another read. A limit of zero or below makes no read and
    // gives an empty buffer.
    for (const Case& c : cases) {
        ScriptedStream source(c.delivered, c.announced);
        io::ByteArrayInputStream in(source, c.most);
        EXPECT_EQ(c.size, in.available()) << c.delivered << " " << c.most;
        EXPECT_EQ(c.reads, source.asked) << c.delivered << " " << c.most;
    }
}

// A read that returns a negative count is taken as zero bytes, so the drained buffer stays empty.
TEST(ByteArrayInputStreamTest, DrainCountsANegativeReadAsNothing) {
    const char ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    io::ByteArrayInputStream past(ten, 10);
    past.seek(15, io::InputStream::SEEKMODE_SET);
    // The source says -5 bytes are left, so it cannot tell its size either way.
    struct Unknown : io::FilterInputStream {
        using FilterInputStream::FilterInputStream;
        // Reporting -1 sends the drain into chunked reads. The first of them returns -5 from past.
        int available() const override { return -1; }
    } source(&past);
    io::ByteArrayInputStream in(source);
    EXPECT_EQ(0, in.available());
}

// Construction empties the borrowed array, writes append to it, and its contents outlive the
// stream. A negative size throws IOException with that size in the message and leaves the size at
// 5. reset empties the array again.
TEST(ByteArrayOutputStreamTest, BorrowedArray) {
    lang::Array<unsigned char> target;
    target.resize(5, 7);
    {
        io::ByteArrayOutputStream out(&target);
        EXPECT_EQ(0, target.size());
        out.write("abc", 3);
        out.write("de", 2);
        EXPECT_EQ(5, out.size());
        EXPECT_EQ(0, std::memcmp(target.begin(), "abcde", 5));
        EXPECT_EQ(lang::String("ByteArrayInputStream"), out.toString());
        try {
            out.write("xyz", -1);
            FAIL();
        } catch (const io::IOException& e) {
            EXPECT_EQ(lang::String("Failed to write -1 bytes to ByteArrayInputStream"), e.getMessage().format());
        }
        EXPECT_EQ(5, out.size());
        out.reset();
        EXPECT_EQ(0, target.size());
        out.write("xy", 2);
    }
    ASSERT_EQ(2, target.size());
    EXPECT_EQ('x', target[0]);
}

// With a limit of 5, a write that would pass the limit throws and appends nothing, so the 3
// earlier bytes stay. A write that exactly reaches 5 succeeds, and a zero-size write at the limit
// is still accepted.
TEST(ByteArrayOutputStreamTest, AWritePastTheLimitThrowsAndKeepsWhatCameBefore) {
    lang::Array<unsigned char> target;
    io::ByteArrayOutputStream out(&target, 5);
    out.write("abc", 3);
    try {
        out.write("def", 3);
        FAIL();
    } catch (const io::IOException& e) {
        EXPECT_EQ(lang::String("Failed to write 3 bytes to ByteArrayInputStream"), e.getMessage().format());
    }
    ASSERT_EQ(3, target.size());
    EXPECT_EQ(0, std::memcmp(target.begin(), "abc", 3));
    out.write("de", 2);
    EXPECT_EQ(5, out.size());
    EXPECT_THROW(out.write("f", 1), io::IOException);
    out.write("", 0);
    EXPECT_EQ(5, out.size());
}

TEST(ByteArrayOutputStreamTest, OwnArray) {
    // The int constructor reserves at least that capacity in an array the stream owns, reachable
    // through toByteArray. A negative capacity still gives an empty stream.
    io::ByteArrayOutputStream out(100);
    EXPECT_EQ(0, out.size());
    EXPECT_GE(out.toByteArray().capacity(), 100);
    out.write("hello", 5);
    EXPECT_EQ(5, out.size());
    EXPECT_EQ('o', out.toByteArray()[4]);
    io::ByteArrayOutputStream negative(-4);
    EXPECT_EQ(0, negative.size());
}
