/*
 * Runs HttpFileInputStream against a PeerProcess on loopback that replies with given bytes and
 * reports the requests it received. The fixture points every stream at the peer's port through the
 * static setPortOverride and restores 80 in TearDown, so tests reach the peer whatever port a URL
 * names. Tests check the exact request bytes, how reply headers set available() and statusCode(),
 * the errors thrown for bad URLs and failed connections, and, through openDescriptorCount(), that
 * each path closes its socket.
 */
#include "PeerProcess.h"

#include <lang/Exception.h>
#include <net/HttpFileInputStream.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using net::HttpFileInputStream;

namespace {

// A minimal reply with a two-byte body, for tests that only need the exchange to succeed.
const std::string OK_REPLY = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// Formats the exception's message into a std::string so tests can compare it with literals.
std::string message(const lang::Exception& e) {
    return e.getMessage().format().c_str();
}

class HttpFileInputStreamTest : public ::testing::Test {
protected:
    // The override is static state shared by all streams, so it goes back to 80 after each test.
    void TearDown() override { HttpFileInputStream::setPortOverride(80); }

    // Starts a peer and points the streams at it.
    void start(const std::vector<std::string>& args) {
        m_peer.reset(new PeerProcess(args));
        ASSERT_GT(m_peer->port(), 0);
        HttpFileInputStream::setPortOverride(static_cast<unsigned short>(m_peer->port()));
    }

    void reply(const std::string& bytes) { start({"reply", PeerProcess::hex(bytes)}); }

    std::unique_ptr<PeerProcess> m_peer;
};

/**
 * An exclusive lock by name, held while it lives; waits for another process to let go. The name
 * is a socket's in the abstract namespace, which, like a port, every process of the network
 * namespace shares: it goes with the socket and leaves no file behind.
 */
class NameLock {
public:
    // Zero-initialising a leaves sun_path[0] as the NUL that marks an abstract name; the name is
    // copied after it and the address length counts that NUL plus the name, with no terminator.
    // bind is retried every 10 ms while another process holds the name; any other error closes the
    // socket and leaves held() false.
    explicit NameLock(const std::string& name) : m_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        name.copy(a.sun_path + 1, sizeof(a.sun_path) - 1);
        const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        while (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&a), size) != 0) {
            if (errno == EADDRINUSE) {
                usleep(10000);
                continue;
            }
            close(m_fd);
            m_fd = -1;
        }
    }
    ~NameLock() {
        if (m_fd >= 0)
            close(m_fd);
    }
    NameLock(const NameLock&) = delete;
    NameLock& operator=(const NameLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Makes one read call for at most n bytes and trims the buffer to the count returned; a read at
// the end gives 0 and so an empty string.
std::string readAll(HttpFileInputStream& in, int n) {
    std::string body(static_cast<size_t>(n), '\0');
    body.resize(static_cast<size_t>(in.read(&body[0], n)));
    return body;
}

// Each case closes its stream before stop(), so the peer has seen the whole connection. Requests
// must match byte for byte: the scheme and any URL port are dropped, Host carries only the
// address, and path and agent go out unchanged, spaces, an empty agent and non-ASCII bytes
// included.
TEST_F(HttpFileInputStreamTest, RequestBytes) {
    struct Case {
        const char* url;
        const char* agent;
        std::string request;
    } cases[] = {
        {"x://127.0.0.1/check?v=1", "Agent/1",
         "GET /check?v=1 HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\nUser-Agent: Agent/1\r\nConnection: close\r\n\r\n"},
        {"127.0.0.1:8080/x", "",
         "GET /x HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\nUser-Agent: \r\nConnection: close\r\n\r\n"},
        {"http://127.0.0.1/a b/%20?q=1&r=a://b", "A b\xC3\xA9",
         "GET /a b/%20?q=1&r=a://b HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\nUser-Agent: A b\xC3\xA9\r\n"
         "Connection: close\r\n\r\n"},
    };
    for (const Case& c : cases) {
        reply(OK_REPLY);
        {
            HttpFileInputStream in(c.url, c.agent);
            EXPECT_EQ("ok", readAll(in, 2));
        }
        const std::vector<std::string> requests = m_peer->stop();
        ASSERT_EQ(1u, requests.size()) << c.url;
        EXPECT_EQ(c.request, requests[0]);
    }
}

// available() reports the parsed Content-Length, or -1 when none is usable, and stays the same
// after the body is read, so it tells the announced length rather than bytes left. statusCode() is
// -1 when the first line is not an HTTP status line, yet the body is still delivered; a close
// inside the header gives the announced length with an empty body.
TEST_F(HttpFileInputStreamTest, Replies) {
    struct Case {
        const char* name;
        std::string reply;
        int available;
        int status;
        int readSize;
        std::string body;
    } cases[] = {
        {"404 served", "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nabcde", 5, 404, 5, "abcde"},
        {"no length", "HTTP/1.1 200 OK\r\n\r\nbody until close", -1, 200, 100, "body until close"},
        {"lower case", "HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nabcde", -1, 200, 100, "abcde"},
        {"length -1", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nxy", -1, 200, 10, "xy"},
        {"length 0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 0, 200, 10, ""},
        {"length 2147483646", "HTTP/1.1 200 OK\r\nContent-Length: 2147483646\r\n\r\nxy", 2147483646, 200, 10, "xy"},
        {"length 2147483647", "HTTP/1.1 200 OK\r\nContent-Length: 2147483647\r\n\r\nxy", -1, 200, 10, "xy"},
        {"length 99999999999", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nxy", -1, 200, 10, "xy"},
        {"length abc", "HTTP/1.1 200 OK\r\nContent-Length: abc\r\n\r\nxy", -1, 200, 10, "xy"},
        {"close inside header", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n", 10, 200, 10, ""},
        {"close before a byte", "", -1, -1, 10, ""},
        {"not a status line", "ICY 200 OK\r\nContent-Length: 1\r\n\r\nz", 1, -1, 1, "z"},
        {"body keeps its bytes", "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n\r\n\r\nbody", 8, 200, 8, "\r\n\r\nbody"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reply(c.reply);
        // Descriptors are counted before the stream exists and again after it is destroyed, so
        // each case must leave no socket open.
        const int fds = openDescriptorCount();
        {
            HttpFileInputStream in("x://127.0.0.1/r", "t");
            EXPECT_EQ(c.available, in.available());
            EXPECT_EQ(c.status, in.statusCode());
            EXPECT_EQ(c.body, readAll(in, c.readSize));
            EXPECT_EQ(c.available, in.available());
            EXPECT_EQ(0, readAll(in, 10).size());
        }
        EXPECT_EQ(fds, openDescriptorCount());
        m_peer->stop();
    }
}

// The stream cannot seek and has an empty text form; zero or negative read sizes give 0, skipped
// bytes are not returned by the next read, and available() still reports the announced 5.
TEST_F(HttpFileInputStreamTest, StreamInterface) {
    reply("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nabcde");
    HttpFileInputStream in("x://127.0.0.1/r", "t");
    EXPECT_FALSE(in.seek(0, io::InputStream::SEEKMODE_SET));
    EXPECT_EQ(lang::String(""), in.toString());
    char buf[4];
    EXPECT_EQ(0, in.read(buf, 0));
    EXPECT_EQ(0, in.read(buf, -1));
    EXPECT_EQ(2, in.skip(2));
    EXPECT_EQ("cde", readAll(in, 3));
    EXPECT_EQ(5, in.available());
}

// The peer sends three pieces one second apart, the first cut inside a header name; the header is
// known right after construction, and a single read call returns all six body bytes although they
// arrived in two pieces.
TEST_F(HttpFileInputStreamTest, BodyInOneSecondPieces) {
    start({"pieces", "1", PeerProcess::hex("HTTP/1.1 200 OK\r\nCont"), PeerProcess::hex("ent-Length: 6\r\n\r\nab"),
           PeerProcess::hex("cdef")});
    HttpFileInputStream in("x://127.0.0.1/r", "t");
    EXPECT_EQ(6, in.available());
    EXPECT_EQ("abcdef", readAll(in, 6));
}

// A URL without a path fails only after connecting: the peer records one connection whose request
// is empty, and the socket is closed when the constructor throws.
TEST_F(HttpFileInputStreamTest, UrlWithoutPathConnectsOnceAndSendsNothing) {
    reply(OK_REPLY);
    const int fds = openDescriptorCount();
    try {
        HttpFileInputStream in("x://127.0.0.1", "t");
        FAIL();
    } catch (lang::Exception& e) {
        EXPECT_EQ("Missing filename in url x://127.0.0.1", message(e));
    }
    EXPECT_EQ(fds, openDescriptorCount());
    const std::vector<std::string> requests = m_peer->stop();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("", requests[0]);
}

// Control characters such as CR, LF, tab and DEL in the path or the agent make the constructor
// throw before connecting, so the peer records nothing; the message names the URL even when the
// agent is at fault.
TEST_F(HttpFileInputStreamTest, ControlCharactersAreRefusedBeforeConnecting) {
    reply(OK_REPLY);
    const std::pair<std::string, std::string> cases[] = {
        {"x://127.0.0.1/a\r\nX-Injected: 1", "t"},
        {"x://127.0.0.1/a\tb", "t"},
        {"x://127.0.0.1/a\x7F", "t"},
        {"x://127.0.0.1/a", "Agent\r\nX-Injected: 1"},
        {"x://127.0.0.1/a", "Agent\n"},
    };
    const int fds = openDescriptorCount();
    for (const auto& c : cases) {
        try {
            HttpFileInputStream in(c.first.c_str(), c.second.c_str());
            FAIL() << c.first;
        } catch (lang::Exception& e) {
            EXPECT_EQ("Invalid character in request to " + c.first, message(e));
        }
    }
    EXPECT_EQ(fds, openDescriptorCount());
    EXPECT_TRUE(m_peer->stop().empty());
}

TEST_F(HttpFileInputStreamTest, ConnectionFailures) {
    // A bound socket that does not listen: connections to its port are refused.
    const int closed = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(closed, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    socklen_t n = sizeof(a);
    // getsockname fills in the port the kernel chose when binding to port 0.
    getsockname(closed, reinterpret_cast<sockaddr*>(&a), &n);
    HttpFileInputStream::setPortOverride(ntohs(a.sin_port));

    const std::pair<const char*, const char*> cases[] = {
        {"x://127.0.0.1/p", "Could not connect to host 127.0.0.1"},
        {"x://bad host/p", "Failed to resolve address for bad host"},
    };
    const int fds = openDescriptorCount();
    for (const auto& c : cases) {
        try {
            HttpFileInputStream in(c.first, "t");
            FAIL() << c.first;
        } catch (lang::Exception& e) {
            EXPECT_EQ(c.second, message(e));
        }
    }
    EXPECT_EQ(fds, openDescriptorCount());
    close(closed);
}

// Against the "endless" peer the constructor throws once the header grows too long, and no
// descriptor stays open.
TEST_F(HttpFileInputStreamTest, EndlessHeaderIsCut) {
    start({"endless"});
    const int fds = openDescriptorCount();
    try {
        HttpFileInputStream in("x://127.0.0.1/r", "t");
        FAIL();
    } catch (lang::Exception& e) {
        EXPECT_EQ("Too long reply header from 127.0.0.1", message(e));
    }
    EXPECT_EQ(fds, openDescriptorCount());
}

// A reset may surface at send, at receive or not at all; when the constructor survives, the stream
// must look like a reply with no length and no body. Five rounds give each outcome more chances to
// occur.
TEST_F(HttpFileInputStreamTest, ResetRightAfterAccept) {
    start({"reset"});
    const int fds = openDescriptorCount();
    for (int i = 0; i < 5; ++i) {
        try {
            HttpFileInputStream in("x://127.0.0.1/r", "t");
            EXPECT_EQ(-1, in.available());
            EXPECT_EQ("", readAll(in, 10));
        } catch (lang::Exception& e) {
            const std::string text = message(e);
            EXPECT_TRUE(text.rfind("Send failed, error: ", 0) == 0 || text.rfind("Receive failed, error: ", 0) == 0)
                << text;
        }
    }
    EXPECT_EQ(fds, openDescriptorCount());
}

// Real port 80 needs root and a free port; the design fixes the port there.
TEST_F(HttpFileInputStreamTest, PortEightySmoke) {
    if (geteuid() != 0)
        GTEST_SKIP() << "port 80 needs root";
    // Test programs of every tree and clone on this machine take the port in turn.
    const NameLock lock("zo-http-port-80");
    ASSERT_TRUE(lock.held());
    // The second peer takes the port while the first one's connection waits out TIME_WAIT.
    for (int round = 0; round < 2; ++round) {
        m_peer.reset(new PeerProcess({"--port", "80", "reply", PeerProcess::hex(OK_REPLY)}));
        ASSERT_EQ(80, m_peer->port()) << "round " << round;
        HttpFileInputStream in("x://127.0.0.1/smoke", "t");
        EXPECT_EQ(2, in.available());
        EXPECT_EQ("ok", readAll(in, 2));
        m_peer.reset();
    }
}

} // namespace
