#ifndef NET_INETSOCKET_H
#define NET_INETSOCKET_H

#include <lang/Object.h>

struct addrinfo;

namespace lang {
class String;
}

namespace net {

/**
 * One TCP connection over POSIX sockets. Every socket gets 10-second
 * receive and send time-outs before it connects, so no call blocks longer;
 * a peer that has gone away makes send throw instead of raising SIGPIPE.
 * Belongs to the thread that made it.
 */
class InetSocket : public lang::Object {
public:
    static constexpr int TIMEOUT_MS = 10000;

    /** Not connected; the descriptor is made by connect. */
    InetSocket();
    ~InetSocket();

    InetSocket(const InetSocket&) = delete;
    InetSocket& operator=(const InetSocket&) = delete;

    /**
     * Resolves host (any address family) and connects to the first address
     * that accepts.
     * @exception lang::Exception "Failed to resolve address for {0}",
     * "Failed to create sockey to {0}" or "Could not connect to host {0}".
     */
    void connect(const lang::String& host, unsigned short port);

    /**
     * Tries the addresses in order, each with a fresh socket of its own
     * family; host names the target in messages.
     */
    void connect(const addrinfo* addresses, const lang::String& host);

    /** Receive and send time-out of the connected socket. */
    void setTimeout(int ms);

    /** One receive of up to size bytes; 0 when the peer has closed or size <= 0. */
    int recv(char* data, int size);

    /** One send of up to size bytes; returns the bytes sent. */
    int send(const char* data, int size);

    /** Waits up to ms for data (or the peer's close); false when the time ran out. */
    bool waitReadable(int ms);

    bool connected() const { return m_connected; }

private:
    int m_fd;
    bool m_connected;

    void close();
};

} // namespace net

#endif
