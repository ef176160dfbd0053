/*
 * A stream over InetSocket that loops recv and send until the full size is moved. recv stops early
 * only when the peer closes; send stops when the socket accepts nothing.
 */
#include <net/InetStream.h>

namespace net {

InetStream::InetStream(const lang::String& host, unsigned short port) {
    m_socket.connect(host, port);
}

int InetStream::recv(char* data, int size) {
    int received = 0;
    while (received < size) {
        const int n = m_socket.recv(data + received, size - received);
        if (n == 0)
            break;
        received += n;
    }
    return received;
}

void InetStream::send(const char* data, int size) {
    int sent = 0;
    while (sent < size) {
        const int n = m_socket.send(data + sent, size - sent);
        // A zero-byte send would otherwise loop forever; errors already throw inside
        // InetSocket::send.
        if (n < 1)
            break;
        sent += n;
    }
}

} // namespace net
