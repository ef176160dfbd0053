/*
 * A blocking TCP socket over POSIX calls: connect resolves the host, then tries each address in
 * turn, and recv and send work on the connected descriptor. A default send and receive time-out
 * goes on every socket before it connects. Interrupted system calls are retried, and failures
 * throw lang::Exception. close resets the descriptor and the connected flag, so the object can
 * connect again.
 */
#include <lang/Exception.h>
#include <lang/String.h>
#include <net/InetSocket.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

namespace {

// Example: 1500 ms becomes 1 s and 500000 us. Results of setsockopt are not checked.
void setTimeouts(int fd, int ms) {
    timeval tv;
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

[[noreturn]] void fail(const char* message) {
    lang::throwError(lang::Exception(lang::Format(message)));
}

[[noreturn]] void fail(const char* pattern, const lang::String& host) {
    lang::throwError(lang::Exception(lang::Format(pattern, host)));
}

[[noreturn]] void failWithErrno(const char* pattern) {
    lang::throwError(lang::Exception(lang::Format(pattern, errno)));
}

// Repeats the call while it fails with EINTR, so a signal does not surface as an error.
template <class Call>
ssize_t retryOnSignal(Call call) {
    ssize_t n;
    do {
        n = call();
    } while (n < 0 && errno == EINTR);
    return n;
}

// Lets unique_ptr release the getaddrinfo list on every path out of connect, including a throw.
struct AddressListDeleter {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

} // namespace

InetSocket::InetSocket() : m_fd(-1), m_connected(false) {
}

InetSocket::~InetSocket() {
    close();
}

void InetSocket::connect(const lang::String& host, unsigned short port) {
    char service[8];
    // 8 bytes hold any unsigned short in decimal ("65535") plus the terminator. AI_NUMERICSERV
    // lets getaddrinfo parse this string without a service lookup.
    std::snprintf(service, sizeof(service), "%u", static_cast<unsigned>(port));
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), service, &hints, &list) != 0)
        fail("Failed to resolve address for {0}", host);
    const std::unique_ptr<addrinfo, AddressListDeleter> addresses(list);
    connect(addresses.get(), host);
}

// Addresses are tried in list order, and the first successful connect keeps its descriptor.
// created tells a host that refused every connect apart from one where no socket could be created.
void InetSocket::connect(const addrinfo* addresses, const lang::String& host) {
    // Releases any earlier descriptor before a new one replaces it.
    close();
    bool created = false;
    for (const addrinfo* a = addresses; a; a = a->ai_next) {
        // SOCK_CLOEXEC keeps the descriptor from passing to child processes started with exec.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        created = true;
        // Before connect: Linux bounds a connect to a silent address by the send time-out.
        setTimeouts(fd, TIMEOUT_MS);
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            m_fd = fd;
            m_connected = true;
            return;
        }
        ::close(fd);
    }
    fail(created ? "Could not connect to host {0}" : "Failed to create sockey to {0}", host);
}

// Changes the time-outs of the current descriptor only; a later connect sets TIMEOUT_MS again.
void InetSocket::setTimeout(int ms) {
    setTimeouts(m_fd, ms);
}

// Returns 0 when the peer has closed or when size is not positive. An expired receive time-out is
// an error and throws.
int InetSocket::recv(char* data, int size) {
    if (!m_connected)
        fail("Trying to recv from unconnected socket");
    // A non-positive size must not reach the system as a huge length.
    const ssize_t n = size > 0 ? retryOnSignal([&] { return ::recv(m_fd, data, static_cast<size_t>(size), 0); }) : 0;
    if (n < 0)
        failWithErrno("Receive failed, error: {0}");
    return static_cast<int>(n);
}

int InetSocket::send(const char* data, int size) {
    if (!m_connected)
        fail("Trying to send to unconnected socket");
    // MSG_NOSIGNAL makes a closed peer come back as an error here instead of a SIGPIPE that ends
    // the process.
    const ssize_t n =
        size > 0 ? retryOnSignal([&] { return ::send(m_fd, data, static_cast<size_t>(size), MSG_NOSIGNAL); }) : 0;
    if (n < 0)
        failWithErrno("Send failed, error: {0}");
    return static_cast<int>(n);
}

// Returns true when data or end of stream is ready, and false when ms passes with nothing to read.
bool InetSocket::waitReadable(int ms) {
    using Clock = std::chrono::steady_clock;
    // Each retry after a signal waits only for the time left until this deadline.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p = {m_fd, POLLIN, 0};
        const int r = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        // Errors other than a signal are left to the receive that follows.
        if (r >= 0 || errno != EINTR)
            return r != 0;
    }
}

// Safe to call repeatedly, and called by the destructor and by each connect.
void InetSocket::close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_connected = false;
}

} // namespace net
