#ifndef NET_INETSTREAM_H
#define NET_INETSTREAM_H

#include <lang/Object.h>
#include <net/InetSocket.h>

namespace lang {
class String;
}

namespace net {

/** A connected socket with full-length receive and send loops. */
class InetStream : public lang::Object {
public:
    /** Connects at once; connection failures pass out of the constructor. */
    InetStream(const lang::String& host, unsigned short port);

    /** Receives until size bytes have arrived or the peer has closed; returns the bytes received. */
    int recv(char* data, int size);

    /** Sends all size bytes. */
    void send(const char* data, int size);

    bool waitReadable(int ms) { return m_socket.waitReadable(ms); }

private:
    InetSocket m_socket;
};

} // namespace net

#endif
