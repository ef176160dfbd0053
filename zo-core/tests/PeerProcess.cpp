/*
 * Runs a Python HTTP peer as a child process for tests and reads its standard output line by line
 * through a pipe. The constructor starts the interpreter unbuffered and waits for a "port N" line.
 * Later lines are reports: readReport() stores the hex-decoded request of each "conn" line in
 * m_requests, and waitForRequest() waits for a "request" line. stop() signals the child, drains
 * reports until "end", reaps the child and hands over the collected requests. m_pending keeps
 * bytes read past the last full line between calls.
 */
#include "PeerProcess.h"
#include "TreePath.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const int START_TIMEOUT_MS = 10000;
const int STOP_TIMEOUT_MS = 10000;

// Decodes pairs of hex digits into bytes; a trailing odd digit is dropped, and a non-hex pair
// makes std::stoi throw.
std::string unhex(const std::string& s) {
    std::string bytes;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        bytes += static_cast<char>(std::stoi(s.substr(i, 2), nullptr, 16));
    return bytes;
}

} // namespace

PeerProcess::PeerProcess(const std::vector<std::string>& args) : m_pid(-1), m_out(-1), m_port(-1) {
    // cargv holds pointers into these strings, so argv must outlive the spawn, and the list must
    // end with nullptr.
    std::vector<std::string> argv = {ZO_PYTHON3, "-u", zotest::treePath(ZO_HTTP_PEER)};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (std::string& a : argv)
        cargv.push_back(&a[0]);
    cargv.push_back(nullptr);

    int pipeFds[2];
    // O_CLOEXEC keeps both pipe ends out of the child. dup2 onto STDOUT_FILENO makes a copy
    // without that flag, so only stdout survives the exec. If pipe2 fails, the pid, pipe and port
    // all stay at -1.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    const int rc = posix_spawn(&m_pid, ZO_PYTHON3, &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end so that read() returns 0 once the child's stdout closes.
    close(pipeFds[1]);
    m_out = pipeFds[0];
    // On spawn failure the read end stays in m_out and is closed by the destructor.
    if (rc != 0) {
        m_pid = -1;
        return;
    }
    std::string line;
    // The port is set only if the first line arrives within START_TIMEOUT_MS and starts with "port
    // "; otherwise port() stays -1.
    if (readLine(&line, START_TIMEOUT_MS) && line.rfind("port ", 0) == 0)
        m_port = std::atoi(line.c_str() + 5);
}

PeerProcess::~PeerProcess() {
    stop();
    if (m_out >= 0)
        close(m_out);
}

bool PeerProcess::waitForRequest(int timeoutMs) {
    std::string line;
    while (m_pid >= 0 && readReport(&line, timeoutMs)) {
        if (line == "request")
            return true;
    }
    return false;
}

std::vector<std::string> PeerProcess::stop() {
    if (m_pid < 0)
        return {};
    // SIGTERM comes first, and reading goes on until the peer reports "end" or a read fails or
    // times out. Only then is SIGKILL sent, and waitpid reaps the child either way.
    kill(m_pid, SIGTERM);
    std::string line;
    while (readReport(&line, STOP_TIMEOUT_MS) && line != "end") {
    }
    if (line != "end")
        kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    std::vector<std::string> requests;
    // swap hands the requests over and leaves m_requests empty for the next run.
    requests.swap(m_requests);
    return requests;
}

bool PeerProcess::readReport(std::string* line, int timeoutMs) {
    if (!readLine(line, timeoutMs))
        return false;
    if (line->rfind("conn ", 0) == 0)
        m_requests.push_back(unhex(line->substr(5)));
    return true;
}

std::string PeerProcess::hex(const std::string& bytes) {
    std::string s;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof(two), "%02x", c);
        s += two;
    }
    return s;
}

bool PeerProcess::readLine(std::string* line, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    // One deadline covers every read for this line, so a peer writing in small pieces cannot
    // stretch the wait past timeoutMs.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const size_t eol = m_pending.find('\n');
        if (eol != std::string::npos) {
            *line = m_pending.substr(0, eol);
            m_pending.erase(0, eol + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p = {m_out, POLLIN, 0};
        // Returns false once the deadline has passed, or on a poll timeout or error. Otherwise a
        // ready descriptor gets one read of up to 4096 bytes, and end of file or a read error also
        // returns false.
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0)
            return false;
        char buf[4096];
        const ssize_t n = read(m_out, buf, sizeof(buf));
        if (n <= 0)
            return false;
        m_pending.append(buf, static_cast<size_t>(n));
    }
}

// Counts every entry, including "." and ".." and the descriptor opendir holds, so the number is
// useful only when compared with another count taken the same way.
int openDescriptorCount() {
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++n;
        closedir(dir);
    }
    return n;
}
