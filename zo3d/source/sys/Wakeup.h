#ifndef SYS_WAKEUP_H
#define SYS_WAKEUP_H

namespace sys {

/**
 * Wakes a sleeping main loop. The wake-ups travel on a descriptor of their
 * own, never on the display connection: other threads read that connection
 * too (every GL context hand-over syncs with the X server) and can take a
 * message off it while the loop sleeps on its socket.
 */
class Wakeup {
public:
    /** @exception lang::Exception when no descriptor can be made. */
    Wakeup();
    ~Wakeup();

    /** Any thread, and signal handlers. Wake-ups made before the next wait are kept. */
    void wake() noexcept;
    /**
     * Sleeps until a wake-up, until watched (unless negative) has input or a
     * signal arrives; then takes every wake-up made so far.
     */
    void wait(int watched);

    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;

private:
    int m_fd;
};

} // namespace sys

#endif
