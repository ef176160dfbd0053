/*
 * Times how long HttpFileInputStream's constructor takes to fail against peers that stall, and
 * checks the message and that no descriptor leaks. The asserted windows show about ten seconds for
 * a silent receive or an unanswered connect, and about twenty for a header that trickles in too
 * slowly.
 */
#include "PeerProcess.h"

#include <lang/Exception.h>
#include <net/HttpFileInputStream.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using net::HttpFileInputStream;

namespace {

using Clock = std::chrono::steady_clock;

// Opens a stream to port and returns the failure text and the seconds it took.
std::pair<std::string, double> failure(unsigned short port) {
    // failure sets the static port override and restores 80 itself, since these tests have no
    // fixture to do it.
    HttpFileInputStream::setPortOverride(port);
    const Clock::time_point start = Clock::now();
    std::string text = "no failure";
    try {
        HttpFileInputStream in("x://127.0.0.1/slow", "t");
    } catch (lang::Exception& e) {
        text = e.getMessage().format().c_str();
    }
    HttpFileInputStream::setPortOverride(80);
    return {text, std::chrono::duration<double>(Clock::now() - start).count()};
}

TEST(HttpTimeLimit, SilentPeer) {
    PeerProcess peer({"silent"});
    ASSERT_GT(peer.port(), 0);
    const int fds = openDescriptorCount();
    const auto f = failure(static_cast<unsigned short>(peer.port()));
    EXPECT_EQ(0u, f.first.rfind("Receive failed, error: ", 0)) << f.first;
    EXPECT_GT(f.second, 9.5);
    EXPECT_LT(f.second, 12.0);
    EXPECT_EQ(fds, openDescriptorCount());
}

TEST(HttpTimeLimit, DribblingHeader) {
    PeerProcess peer({"drip", "2", PeerProcess::hex("HTTP/1.1 200 OK\r\nX-Slow: aaaaaaaaaaaaaaaaaaaa\r\n\r\n")});
    ASSERT_GT(peer.port(), 0);
    const int fds = openDescriptorCount();
    const auto f = failure(static_cast<unsigned short>(peer.port()));
    EXPECT_EQ("Too slow reply header from 127.0.0.1", f.first);
    EXPECT_GT(f.second, 19.5);
    EXPECT_LT(f.second, 22.0);
    EXPECT_EQ(fds, openDescriptorCount());
}

// A listener that never accepts, with its accept queue filled: new SYNs are dropped.
TEST(HttpTimeLimit, FullAcceptQueue) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof(a);
    ASSERT_EQ(0, bind(listener, reinterpret_cast<sockaddr*>(&a), n));
    // A backlog of 0 lets only a few connections queue before further ones get no answer.
    ASSERT_EQ(0, listen(listener, 0));
    getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);

    std::vector<int> fillers;
    bool full = false;
    // Each filler connects without blocking; a poll that sees no writability within 500 ms means
    // the connect is stuck and the queue is full. At most eight fillers are tried.
    for (int i = 0; i < 8 && !full; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        fillers.push_back(s);
        connect(s, reinterpret_cast<sockaddr*>(&a), n);
        pollfd p = {s, POLLOUT, 0};
        full = poll(&p, 1, 500) == 0;
    }
    if (full) {
        const int fds = openDescriptorCount();
        const auto f = failure(ntohs(a.sin_port));
        EXPECT_EQ("Could not connect to host 127.0.0.1", f.first);
        EXPECT_GT(f.second, 9.5);
        EXPECT_LT(f.second, 12.0);
        EXPECT_EQ(fds, openDescriptorCount());
    }
    // The sockets are closed before GTEST_SKIP, which returns from the test.
    for (int s : fillers)
        close(s);
    close(listener);
    if (!full)
        GTEST_SKIP() << "the accept queue did not fill";
}

} // namespace
