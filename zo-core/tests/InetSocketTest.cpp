/*
 * Exercises net::InetSocket and net::InetStream over real loopback TCP. LoopbackPort binds a
 * socket to a port the kernel picks and hands out addrinfo entries that point at it, so tests can
 * chain hand-built lists of refusing, listening and broken entries into InetSocket::connect.
 * PeerProcess, started with a mode name, serves the stream tests on port(), and its stop() returns
 * what each connection sent. openDescriptorCount() is read before and after connects to show that
 * failed, repeated and destroyed connections leave no descriptor open.
 */
#include "PeerProcess.h"

#include <lang/Exception.h>
#include <lang/String.h>
#include <net/InetSocket.h>
#include <net/InetStream.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using net::InetSocket;
using net::InetStream;

namespace {

// Copies the formatted text into a std::string while the temporary String is still alive, so
// EXPECT_EQ compares text rather than pointers.
std::string message(const lang::Exception& e) {
    return e.getMessage().format().c_str();
}

// A loopback socket bound to a free port; listening on request, else it refuses connections.
class LoopbackPort {
public:
    // m_address starts zeroed, so its port is 0 and bind picks a free one; getsockname then writes
    // the chosen port back so entry() points at a live port. The && chain stops at the first
    // failing call, and m_ok records whether every step worked.
    LoopbackPort(int family, bool listening) : m_fd(socket(family, SOCK_STREAM, 0)), m_address() {
        if (family == AF_INET6) {
            sockaddr_in6* a = reinterpret_cast<sockaddr_in6*>(&m_address);
            a->sin6_family = AF_INET6;
            a->sin6_addr = in6addr_loopback;
        } else {
            sockaddr_in* a = reinterpret_cast<sockaddr_in*>(&m_address);
            a->sin_family = AF_INET;
            a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        }
        // n is in-out: getsockname may shrink it to the real address length.
        socklen_t n = sizeof(m_address);
        m_ok = m_fd >= 0 && bind(m_fd, address(), n) == 0 && getsockname(m_fd, address(), &n) == 0 &&
               (!listening || listen(m_fd, 4) == 0);
    }
    ~LoopbackPort() { close(m_fd); }

    bool ok() const { return m_ok; }
    sockaddr* address() { return reinterpret_cast<sockaddr*>(&m_address); }

    // The entry borrows m_address, so it is valid only while this LoopbackPort lives; ai_next is
    // null so callers can chain entries, and ai_addrlen is the family's own size rather than
    // sizeof(sockaddr_storage).
    addrinfo entry() {
        addrinfo a = {};
        a.ai_family = m_address.ss_family;
        a.ai_socktype = SOCK_STREAM;
        a.ai_protocol = IPPROTO_TCP;
        a.ai_addr = address();
        a.ai_addrlen = m_address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        return a;
    }

private:
    int m_fd;
    sockaddr_storage m_address;
    bool m_ok;
};

// On a default-constructed socket, each direction must throw its own message, and the failed calls
// must not mark it connected.
TEST(InetSocket, UnconnectedSocketRefusesTraffic) {
    InetSocket s;
    char c = 0;
    const std::pair<std::string, std::string> cases[] = {
        {"recv", "Trying to recv from unconnected socket"},
        {"send", "Trying to send to unconnected socket"},
    };
    for (const auto& op : cases) {
        try {
            if (op.first == "recv")
                s.recv(&c, 1);
            else
                s.send(&c, 1);
            // Reached only when the call returned instead of throwing.
            FAIL() << op.first;
        } catch (lang::Exception& e) {
            EXPECT_EQ(op.second, message(e));
        }
    }
    EXPECT_FALSE(s.connected());
}

// Each list puts a refusing entry of one family before a listening entry of the other, so connect
// succeeds only if it makes a fresh socket with each entry's own family. The IPv6-first half runs
// only when ::1 can be bound.
TEST(InetSocket, AddressLoopTriesEveryAddressWithItsOwnFamily) {
    LoopbackPort closed4(AF_INET, false), listening4(AF_INET, true);
    LoopbackPort closed6(AF_INET6, false), listening6(AF_INET6, true);
    ASSERT_TRUE(closed4.ok() && listening4.ok());
    // Taken after the four ports exist, so only descriptors opened by InetSocket change the count.
    const int fds = openDescriptorCount();

    if (closed6.ok()) {
        addrinfo first = closed6.entry(), second = listening4.entry();
        first.ai_next = &second;
        InetSocket s;
        s.connect(&first, "pair");
        EXPECT_TRUE(s.connected());
    }
    if (!listening6.ok())
        GTEST_SKIP() << "::1 cannot be bound here";
    addrinfo first = closed4.entry(), second = listening6.entry();
    first.ai_next = &second;
    InetSocket s;
    s.connect(&first, "pair");
    EXPECT_TRUE(s.connected());
    s.connect(&first, "again"); // a second connect replaces the first descriptor
    // Only s's current connection may remain: the socket from the if block, the refused attempt
    // and the replaced descriptor must all be closed.
    EXPECT_EQ(fds + 1, openDescriptorCount());
}

// A null list and an entry whose family socket() rejects give the creation message. A refused
// entry gives the connect message, also when it follows a broken entry. Every failure must leave
// the socket unconnected, and a broken entry followed by a listening one still connects.
TEST(InetSocket, AddressLoopFailures) {
    LoopbackPort closed(AF_INET, false), listening(AF_INET, true);
    addrinfo refused = closed.entry();
    addrinfo badFamily = listening.entry();
    // A made-up family number, so that creating the socket fails.
    badFamily.ai_family = 12345;
    // The copies keep ai_addr pointing into the same LoopbackPort; only ai_next differs.
    addrinfo badThenGood = badFamily, good = listening.entry();
    badThenGood.ai_next = &good;
    addrinfo badThenRefused = badFamily, refused2 = closed.entry();
    badThenRefused.ai_next = &refused2;

    const int fds = openDescriptorCount();
    const std::pair<addrinfo*, const char*> cases[] = {
        {nullptr, "Failed to create sockey to h"},
        {&badFamily, "Failed to create sockey to h"},
        {&refused, "Could not connect to host h"},
        {&badThenRefused, "Could not connect to host h"},
    };
    for (const auto& c : cases) {
        InetSocket s;
        try {
            s.connect(c.first, "h");
            FAIL() << c.second;
        } catch (lang::Exception& e) {
            EXPECT_EQ(c.second, message(e));
        }
        EXPECT_FALSE(s.connected());
    }
    // The refused attempts did create sockets, so an equal count means they were closed.
    EXPECT_EQ(fds, openDescriptorCount());

    InetSocket s;
    s.connect(&badThenGood, "h");
    EXPECT_TRUE(s.connected());
}

// Sizes 0, -1 and INT_MIN must return 0 on both the socket and the stream, and the peer must
// record that neither connection sent a byte.
TEST(InetSocket, NonPositiveSizesMoveNothing) {
    PeerProcess peer({"silent"});
    ASSERT_GT(peer.port(), 0);
    InetSocket s;
    s.connect("127.0.0.1", static_cast<unsigned short>(peer.port()));
    char c = 'x';
    // INT_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit in int.
    for (int size : {0, -1, -2147483647 - 1}) {
        EXPECT_EQ(0, s.recv(&c, size)); // would block for 10 s if it reached the socket
        EXPECT_EQ(0, s.send(&c, size));
    }
    InetStream stream("127.0.0.1", static_cast<unsigned short>(peer.port()));
    EXPECT_EQ(0, stream.recv(&c, -5));
    stream.send(&c, -5);
    const std::vector<std::string> requests = peer.stop();
    EXPECT_EQ(2u, requests.size());
    for (const std::string& request : requests)
        EXPECT_EQ("", request); // nothing was sent
}

// After the peer resets the connection, recv may return 0 or throw, and repeated 1 MiB sends must
// end in a "Send failed" exception rather than a signal that would end the test process. Leaving
// the block must release the stream's descriptor.
TEST(InetStream, SendToAResetPeerThrowsWithoutSignal) {
    PeerProcess peer({"reset"});
    ASSERT_GT(peer.port(), 0);
    const int fds = openDescriptorCount();
    {
        InetStream stream("127.0.0.1", static_cast<unsigned short>(peer.port()));
        char c;
        try {
            EXPECT_EQ(0, stream.recv(&c, 1)); // waits for the reset
        } catch (lang::Exception& e) {
            // rfind(prefix, 0) == 0 is a starts-with check.
            EXPECT_EQ(0u, message(e).rfind("Receive failed, error: ", 0)) << message(e);
        }
        const std::vector<char> block(1 << 20, 'b');
        std::string failure;
        // A send can still succeed after the reset, so up to 16 blocks (16 MiB) are tried until
        // one throws.
        for (int i = 0; i < 16 && failure.empty(); ++i) {
            try {
                stream.send(block.data(), static_cast<int>(block.size()));
            } catch (lang::Exception& e) {
                failure = message(e);
            }
        }
        EXPECT_EQ(0u, failure.rfind("Send failed, error: ", 0)) << failure;
    }
    EXPECT_EQ(fds, openDescriptorCount());
}

// The peer is given the pieces "abc", "defg" and "hi", hex-encoded. recv keeps reading across
// pieces until the buffer is full: asking for 5 gives "abc" plus "de". Asking for 16 with only
// "fghi" left returns 4, and the next recv returns 0 at end of stream.
TEST(InetStream, ReceivesUntilFullOrClosed) {
    PeerProcess peer({"pieces", "0.2", PeerProcess::hex("abc"), PeerProcess::hex("defg"), PeerProcess::hex("hi")});
    ASSERT_GT(peer.port(), 0);
    InetStream stream("127.0.0.1", static_cast<unsigned short>(peer.port()));
    const char request[] = "x\r\n\r\n";
    stream.send(request, 5);
    char buf[16] = {};
    EXPECT_EQ(5, stream.recv(buf, 5));
    EXPECT_EQ(std::string("abcde"), std::string(buf, 5));
    EXPECT_EQ(4, stream.recv(buf, 16));
    EXPECT_EQ(std::string("fghi"), std::string(buf, 4));
    EXPECT_EQ(0, stream.recv(buf, 16));
    EXPECT_EQ("x\r\n\r\n", peer.stop().at(0));
}

} // namespace
