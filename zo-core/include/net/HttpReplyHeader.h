#ifndef NET_HTTPREPLYHEADER_H
#define NET_HTTPREPLYHEADER_H

#include <lang/Array.h>

namespace net {

/**
 * The header of an HTTP reply, collected one byte at a time and kept within
 * MAX_SIZE bytes. The bytes are searched by length: they may hold zeros.
 */
class HttpReplyHeader {
public:
    static constexpr int MAX_SIZE = 16384;
    /** Largest accepted Content-Length, so that a caller's length + 1 buffer stays in int. */
    static constexpr int MAX_CONTENT_LENGTH = 2147483646;

    /** Takes one byte; false, the byte dropped, once the header is complete or full. */
    bool add(char c);

    /** The bytes end in the empty line "\r\n\r\n". */
    bool complete() const;

    /** MAX_SIZE bytes without the end of the header. */
    bool full() const { return m_bytes.size() >= MAX_SIZE && !complete(); }

    int size() const { return m_bytes.size(); }

    /**
     * The number after the first "Content-Length: " (exactly this case);
     * -1 when there is none, it has no digits, is negative or exceeds
     * MAX_CONTENT_LENGTH.
     */
    int contentLength() const;

    /** The three digits after the first space of a first line starting "HTTP/", else -1. */
    int statusCode() const;

private:
    lang::Array<char> m_bytes;
};

} // namespace net

#endif
