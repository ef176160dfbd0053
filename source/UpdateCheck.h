#ifndef UPDATECHECK_H
#define UPDATECHECK_H

#include <lang/Ptr.h>
#include <lang/String.h>
#include <lang/Thread.h>

#include <atomic>

namespace io {
class InputStream;
}

/**
 * Asks the update server for the latest version on a worker thread. The
 * worker writes the two strings and then sets the flag (release); the frame
 * thread reads the strings only after seeing the flag (acquire). A new
 * request joins the previous worker first, so at most one writes at a time.
 */
class UpdateCheck {
public:
    /** The largest reply body taken; a longer one gives no result. */
    static constexpr int MAX_BODY = 4096;
    /** The worker gives up this long after its request, checked between reads. */
    static constexpr int TIME_LIMIT_MS = 30000;

    struct Reply {
        lang::String latest;
        lang::String url;
    };

    UpdateCheck();
    /** Joins the worker. */
    ~UpdateCheck();

    /** Joins the previous worker, forgets its result and starts a request for version. */
    void request(const lang::String& version);
    /** Joins the previous worker and starts one that does nothing. */
    void startIdle();
    /** Joins the worker and lets it go. */
    void release();

    /**
     * Hands out the reply that arrived since the last call, once.
     * @return false while none has arrived.
     */
    bool take(Reply* reply);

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
     * response") or a non-empty url is not an openable web address.
     */
    static bool parseBody(const char* text, int size, Reply* reply);

    /** The server every later request asks, in place of the configured one: for tests only. */
    static void setHostOverride(const char* host);

    /** Milliseconds on the steady clock. */
    static long long nowMs();

private:
    lang::Ptr<lang::Thread> m_worker;
    Reply m_reply;
    std::atomic<bool> m_received;

    UpdateCheck(const UpdateCheck&) = delete;
    UpdateCheck& operator=(const UpdateCheck&) = delete;

    void run(lang::String url);
    static void idle();
};

#endif
