/*
 * Downloads a file over HTTP/1.1 as an input stream. The constructor checks the URL and agent,
 * splits the URL into host and path, connects, sends a GET request and reads the reply header.
 * After that, read passes body bytes straight from the connection, and the status code and content
 * length come from the header. The port is taken from sm_port, which every instance shares; a port
 * written in the URL is skipped and not used.
 */
#include <lang/Exception.h>
#include <net/HttpFileInputStream.h>
#include <net/HttpReplyHeader.h>

#include <chrono>

namespace net {

// Shared by all instances and atomic, so it can be changed and read from different threads; 80
// unless set.
std::atomic<unsigned short> HttpFileInputStream::sm_port(80);

namespace {

// CR or LF would let the URL or agent add lines to the request.
bool hasControlCharacter(const lang::String& s) {
    // Any character below 0x20, including tab, CR and LF, or DEL rejects the whole request.
    for (int i = 0; i < s.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s.charAt(i));
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

[[noreturn]] void fail(const char* pattern, const lang::String& arg) {
    lang::throwError(lang::Exception(lang::Format(pattern, arg)));
}

} // namespace

HttpFileInputStream::HttpFileInputStream(const lang::String& url, const lang::String& userAgent) :
    m_contentLength(0),
    m_statusCode(-1) {
    // The check runs before any connection or request, so nothing is sent for rejected input.
    if (hasControlCharacter(url) || hasControlCharacter(userAgent))
        fail("Invalid character in request to {0}", url);

    const int scheme = url.indexOf("://");
    const int hostBegin = scheme >= 0 ? scheme + 3 : 0;
    int hostEnd = hostBegin;
    while (hostEnd < url.length() && url.charAt(hostEnd) != ':' && url.charAt(hostEnd) != '/')
        ++hostEnd;
    lang::String host;
    host.assign(url, hostBegin, hostEnd - hostBegin);

    m_connection = new InetStream(host, sm_port);
    // The search starts at the host, so the path is everything from the first '/' after the
    // scheme, port text included if present. A URL without a '/' is rejected.
    const int pathBegin = url.indexOf("/", hostBegin);
    if (pathBegin < 0)
        fail("Missing filename in url {0}", url);
    lang::String path;
    path.assign(url, pathBegin, url.length() - pathBegin);

    // "Connection: close" makes the server end the stream after the body, so reading until recv
    // returns 0 finds the end.
    const lang::String request = "GET " + path + " HTTP/1.1\r\n" + "Host: " + host + "\r\n" + "Accept: */*\r\n" +
                                 "User-Agent: " + userAgent + "\r\n" + "Connection: close\r\n\r\n";
    m_connection->send(request.c_str(), request.length());
    readHeader(host);
}

// InetStream::recv loops until size bytes arrive, so fewer come back only when the server has
// closed.
int HttpFileInputStream::read(void* data, int size) {
    return m_connection->recv(static_cast<char*>(data), size);
}

void HttpFileInputStream::readHeader(const lang::String& host) {
    using Clock = std::chrono::steady_clock;
    // One deadline bounds the whole header, not each byte.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(HEADER_TIMEOUT_MS);
    HttpReplyHeader header;
    // One byte per receive, so that no body byte is taken before the caller reads it.
    while (!header.complete()) {
        if (header.full())
            fail("Too long reply header from {0}", host);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Within the last receive time-out, wait only for what is left of the header's time.
        if (left <= 0 || (left < InetSocket::TIMEOUT_MS && !m_connection->waitReadable(static_cast<int>(left))))
            fail("Too slow reply header from {0}", host);
        char c;
        // If the peer closes early, the header stays incomplete, and contentLength and statusCode
        // may then report -1.
        if (m_connection->recv(&c, 1) == 0)
            break;
        header.add(c);
    }
    m_contentLength = header.contentLength();
    m_statusCode = header.statusCode();
}

} // namespace net
