/*
 * Collects an HTTP reply header one byte at a time and parses it on demand. add stops accepting
 * bytes at MAX_SIZE or once the blank line that ends the header has arrived, so the stored bytes
 * never run past the header. contentLength and statusCode scan the stored bytes each time they are
 * called and report -1 for anything missing or malformed.
 */
#include <lang/Character.h>
#include <net/HttpReplyHeader.h>

#include <algorithm>
#include <cstring>

using lang::Character;

namespace net {

namespace {

const char END[] = "\r\n\r\n";
const char LENGTH_FIELD[] = "Content-Length: ";
const char STATUS_PREFIX[] = "HTTP/";

bool isDigit(const char* p, const char* end) {
    return p < end && Character::isDigit(*p);
}

} // namespace

// Returns false and stores nothing once the header is full or complete, which keeps body bytes out
// of the buffer.
bool HttpReplyHeader::add(char c) {
    if (m_bytes.size() >= MAX_SIZE || complete())
        return false;
    m_bytes.add(c);
    return true;
}

// Because add stops at the terminator, a match here is always the actual end of the stored bytes.
bool HttpReplyHeader::complete() const {
    const int n = m_bytes.size();
    return n >= 4 && std::memcmp(m_bytes.begin() + n - 4, END, 4) == 0;
}

int HttpReplyHeader::contentLength() const {
    const char* end = m_bytes.end();
    // Case-sensitive search for the first "Content-Length: ", with exactly one space after the
    // colon.
    const char* p = std::search(m_bytes.begin(), end, LENGTH_FIELD, LENGTH_FIELD + sizeof(LENGTH_FIELD) - 1);
    if (p == end)
        return -1;
    // The number is read as strtol reads it, bounded by the header's length.
    p += sizeof(LENGTH_FIELD) - 1;
    while (p < end && Character::isWhitespace(*p))
        ++p;
    bool negative = false;
    // Examples: "42" gives 42 and "-0" gives 0, while "-5", a missing digit or a value above
    // MAX_CONTENT_LENGTH gives -1.
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    if (!isDigit(p, end))
        return -1;
    long long value = 0;
    // Checking after each digit stops the sum before it can overflow long long.
    for (; isDigit(p, end); ++p) {
        value = value * 10 + (*p - '0');
        if (value > MAX_CONTENT_LENGTH)
            return -1;
    }
    return negative && value != 0 ? -1 : static_cast<int>(value);
}

int HttpReplyHeader::statusCode() const {
    const char* begin = m_bytes.begin();
    const int n = m_bytes.size();
    const int prefix = sizeof(STATUS_PREFIX) - 1;
    if (n < prefix || std::memcmp(begin, STATUS_PREFIX, prefix) != 0)
        return -1;
    // Only the status line, up to the first CR or LF, is searched.
    const char* lineEnd = std::find_if(begin, m_bytes.end(), [](char c) { return c == '\r' || c == '\n'; });
    const char* p = std::find(begin, lineEnd, ' ');
    if (p == lineEnd)
        return -1;
    ++p;
    int status = 0;
    // Exactly three digits must follow the first space: "HTTP/1.1 200 OK" gives 200, while "2000"
    // or "20x" gives -1.
    for (int i = 0; i < 3; ++i, ++p) {
        if (!isDigit(p, lineEnd))
            return -1;
        status = status * 10 + (*p - '0');
    }
    return isDigit(p, lineEnd) ? -1 : status;
}

} // namespace net
