#ifndef UPDATECHECK_H
#define UPDATECHECK_H

#include <lang/String.h>

#include <atomic>
#include <cstddef>
#include <memory>

namespace io {
class InputStream;
}

/**
 * Asks the update server for the latest version on a worker thread. The
 * worker writes the two strings and then sets the flag (release); the frame
 * thread reads the strings only after seeing the flag (acquire). The frame
 * thread never waits for a worker: a request made while one runs waits in
 * line and starts once that one has finished (at most one worker at a time),
 * and a worker let go ends on its own, its result unread.
 */
class UpdateCheck {
public:
    /** The largest reply body taken; a longer one gives no result. */
    static constexpr int MAX_BODY = 4096;
    /** The longest version and address a reply may give. */
    static constexpr size_t MAX_VERSION = 32;
    static constexpr size_t MAX_URL = 1024;
    /** The worker gives up this long after its request, checked between reads. */
    static constexpr int TIME_LIMIT_MS = 30000;

    struct Reply {
        lang::String latest;
        lang::String url;
    };

    UpdateCheck();
    /** Lets the worker go, unwaited. */
    ~UpdateCheck();

    /**
     * Forgets the result of any earlier request and asks for version: at
     * once, or once the running worker has finished.
     * @exception lang::Exception "Creating thread failed".
     */
    void request(const lang::String& version);
    /** A worker that does nothing, started like a request; a request waiting in line goes first. */
    void startIdle();
    /** Lets the worker go, unwaited, and drops what waits in line and any result. */
    void release();

    /**
     * Starts what waits in line once the running worker has finished, then
     * hands out the reply of the last request, once. Never waits.
     * @return false while it has not arrived.
     * @exception lang::Exception "Creating thread failed".
     */
    bool take(Reply* reply);
    /** Whether a worker runs or one waits in line. */
    bool busy() const;

    /**
     * The body of a reply with that status and announced length (-1: none),
     * read from body one byte per call until deadlineMs on the steady clock.
     * @return false for a status other than 200, a body longer than MAX_BODY,
     * a short body or a late one.
     */
    static bool readBody(int status, int announced, io::InputStream& body, long long deadlineMs, lang::String* text);

    /**
     * Parses "name=value" parts joined by "&". A value ends at the next "="
     * and a name without "=" has the value "".
     * @return false when the part count is not a multiple of 4 ("Malformed
     * response"), latest is not digits and dots of at most MAX_VERSION
     * characters, or a non-empty url is longer than MAX_URL or not an
     * openable web address.
     */
    static bool parseBody(const char* text, int size, Reply* reply);

    /** The server every later request asks, in place of the configured one: for tests only. */
    static void setHostOverride(const char* host);

    /** Milliseconds on the steady clock. */
    static long long nowMs();

private:
    /** One worker's request and result, kept alive by the worker as long as it runs. */
    struct Job {
        /** Empty: the worker does nothing. */
        lang::String url;
        Reply reply;
        std::atomic<bool> received{false};
        std::atomic<bool> finished{false};

        /** The worker's body; self is the worker's own hold on the job. */
        void run(std::shared_ptr<Job> self);
    };

    /** The last worker started. */
    std::shared_ptr<Job> m_running;
    /** The job that starts once m_running has finished. */
    std::shared_ptr<Job> m_waiting;
    /** The last request, whose reply take hands out. */
    std::shared_ptr<Job> m_latest;

    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    void enqueue(const std::shared_ptr<Job>& job);
    void startWaiting();
};

#endif
