/*
 * Feeds reply bytes to HttpReplyHeader one at a time through headerOf and checks what it parses:
 * the Content-Length value, the status code, where it stops taking bytes and its size limit.
 */
#include <net/HttpReplyHeader.h>

#include <gtest/gtest.h>

#include <string>

using net::HttpReplyHeader;
using namespace std::string_literals;

namespace {

HttpReplyHeader headerOf(const std::string& bytes) {
    HttpReplyHeader h;
    for (char c : bytes)
        h.add(c);
    return h;
}

// Content-Length is matched case-sensitively and only with one space after the colon; the first
// match wins, even inside another header's value and past a NUL byte. Values 0 to 2147483646 are
// kept, a leading sign and trailing junk are tolerated, and anything larger, negative or
// non-numeric gives -1. The status needs an exact "HTTP/" start and exactly three digits, and both
// values are read even from a header that never completed.
TEST(HttpReplyHeader, ContentLengthAndStatus) {
    struct Case {
        std::string bytes;
        int length;
        int status;
    } cases[] = {
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\n", 5, 404},
        {"HTTP/1.0 200 OK\r\n\r\n", -1, 200},
        {"HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\n", -1, 200},
        {"HTTP/1.1 200 OK\r\nContent-Length:5\r\n\r\n", -1, 200},
        {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", -1, 200},
        {"HTTP/1.1 200 OK\r\nContent-Length: -0\r\n\r\n", 0, 200},
        {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 0, 200},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2147483646\r\n\r\n", 2147483646, 200},
        {"HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\n", -1, 200},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n", -1, 200},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999999\r\n\r\n", -1, 200},
        {"HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\n", -1, 200},
        {"HTTP/1.1 200 OK\r\nContent-Length: +12x\r\n\r\n", 12, 200},
        {"HTTP/1.1 200 OK\r\nContent-Length: 7\r\nContent-Length: 9\r\n\r\n", 7, 200},
        {"HTTP/1.1 200 OK\r\nX-Note: Content-Length: 3\r\nContent-Length: 9\r\n\r\n", 3, 200},
        {"HTTP/1.1 200 OK\r\nX: a\0b\r\nContent-Length: 3\r\n\r\n"s, 3, 200},
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n", 10, 200}, // the peer closed inside the header
        {"HTTP/1.1 200 OK\r\nContent-Length: ", -1, 200},
        {"HTTP/1.1 2000 OK\r\n\r\n", -1, -1},
        {"HTTP/1.1 20\r\n\r\n", -1, -1},
        {"HTTP/1.1\r\nX: 200 y\r\n\r\n", -1, -1},
        {"HTTP/1.1 999", -1, 999},
        {"ICY 200 OK\r\n\r\n", -1, -1},
        {"http/1.1 200 OK\r\n\r\n", -1, -1},
        {"", -1, -1},
    };
    for (const Case& c : cases) {
        const HttpReplyHeader h = headerOf(c.bytes);
        EXPECT_EQ(c.length, h.contentLength()) << c.bytes;
        EXPECT_EQ(c.status, h.statusCode()) << c.bytes;
    }
}

// add returns true for each byte it takes, up to and including the empty line; the 19 bytes before
// "body" are taken and the rest refused.
TEST(HttpReplyHeader, StopsAtTheEmptyLine) {
    HttpReplyHeader h;
    const std::string reply = "HTTP/1.1 200 OK\r\n\r\nbody";
    int taken = 0;
    for (char c : reply)
        taken += h.add(c) ? 1 : 0;
    EXPECT_EQ(19, taken);
    EXPECT_TRUE(h.complete());
    EXPECT_FALSE(h.full());
    EXPECT_EQ(19, h.size());
}

// Without an empty line the header stops at MAX_SIZE bytes and reports full, refusing more; a
// header whose empty line ends exactly at MAX_SIZE counts as complete rather than full.
TEST(HttpReplyHeader, KeepsAtMostMaxSizeBytes) {
    HttpReplyHeader h;
    const std::string line = "X-Fill: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n";
    for (int i = 0; i < (1 << 20); ++i) {
        if (!h.add(line[i % line.size()]))
            break;
    }
    EXPECT_EQ(HttpReplyHeader::MAX_SIZE, h.size());
    EXPECT_TRUE(h.full());
    EXPECT_FALSE(h.add('x'));
    EXPECT_EQ(HttpReplyHeader::MAX_SIZE, h.size());

    // A header of exactly the maximum that ends in the empty line is complete.
    HttpReplyHeader exact;
    const std::string end = "\r\n\r\n";
    for (int i = 0; i < HttpReplyHeader::MAX_SIZE - 4; ++i)
        exact.add('a');
    for (char c : end)
        EXPECT_TRUE(exact.add(c));
    EXPECT_TRUE(exact.complete());
    EXPECT_FALSE(exact.full());
}

} // namespace
