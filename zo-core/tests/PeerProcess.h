#ifndef ZO_TESTS_PEERPROCESS_H
#define ZO_TESTS_PEERPROCESS_H

#include <string>
#include <vector>

#include <sys/types.h>

/**
 * Runs http_peer.py on loopback for one test: starts it, learns its port,
 * and on stop() collects the request bytes of every connection it served.
 */
class PeerProcess {
public:
    explicit PeerProcess(const std::vector<std::string>& args);
    ~PeerProcess();

    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    /** The listening port, or -1 when the peer could not listen. */
    int port() const { return m_port; }

    /**
     * Waits until the peer has read the request of one more connection (its whole
     * header, or what came before the client closed); false when none came within
     * timeoutMs.
     */
    bool waitForRequest(int timeoutMs);

    /** Ends the peer by its pid; returns the requests it got, one per connection. */
    std::vector<std::string> stop();

    static std::string hex(const std::string& bytes);

private:
    pid_t m_pid;
    int m_out;
    int m_port;
    std::string m_pending;
    std::vector<std::string> m_requests;

    bool readLine(std::string* line, int timeoutMs);
    /** Reads a line within timeoutMs, keeping the request of a "conn" line. */
    bool readReport(std::string* line, int timeoutMs);
};

/** Entries of /proc/self/fd. */
int openDescriptorCount();

#endif
