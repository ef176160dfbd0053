#ifndef NET_HTTPFILEINPUTSTREAM_H
#define NET_HTTPFILEINPUTSTREAM_H

#include <io/InputStream.h>
#include <lang/Ptr.h>
#include <net/InetStream.h>

#include <atomic>

namespace net {

/**
 * The body of one HTTP/1.1 GET reply on port 80. The constructor sends the
 * request and reads the reply's header without taking a byte of the body;
 * the header must arrive within 20 seconds and 16384 bytes. Any status is
 * served; no redirects, no chunked transfer. Belongs to the thread that made it.
 */
class HttpFileInputStream : public io::InputStream {
public:
    static constexpr int HEADER_TIMEOUT_MS = 20000;

    /**
     * Connects to the URL's host (after "://" up to ':' or '/'), asks for the
     * path (from the first '/' after the host's start) and reads the header.
     * @exception lang::Exception for a URL without a path, a control
     * character in the URL or agent, and connection or reply failures.
     */
    HttpFileInputStream(const lang::String& url, const lang::String& userAgent);

    /** Receives until size bytes have arrived or the server has closed. */
    int read(void* data, int size) override;

    bool seek(int offset, SeekMode mode) override { return false; }

    /** The announced Content-Length, or -1; reading does not change it. */
    int available() const override { return m_contentLength; }

    lang::String toString() const override { return ""; }

    /** The reply's status code, or -1 when the first line is not an HTTP status line. */
    int statusCode() const { return m_statusCode; }

    /** Points every later stream at another port: for tests and the probe tool only. */
    static void setPortOverride(unsigned short port) { sm_port = port; }

private:
    lang::Ptr<InetStream> m_connection;
    int m_contentLength;
    int m_statusCode;

    static std::atomic<unsigned short> sm_port;

    void readHeader(const lang::String& host);
};

} // namespace net

#endif
