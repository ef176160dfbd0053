// The main loop's wake-up, without a window system: a socket pair plays the
// X connection.
#include "../source/sys/Wakeup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <pthread.h>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

struct SocketPair {
    int fd[2] = {-1, -1};
    SocketPair() { EXPECT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, fd)); }
    ~SocketPair() {
        close(fd[0]);
        close(fd[1]);
    }
};

// Whether thread tid sleeps in the kernel (it has started its wait).
bool sleeping(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S';
}

// Runs wait(watched) on a thread of its own until it sleeps, then calls wakeUp;
// the wait has to end (a lost wake-up hangs until the test's time limit).
void expectWokenWhileAsleep(sys::Wakeup& w, int watched, const std::function<void()>& wakeUp) {
    std::atomic<pid_t> tid{0};
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        tid = static_cast<pid_t>(syscall(SYS_gettid));
        w.wait(watched);
        returned = true;
    });
    while (!returned && (tid == 0 || !sleeping(tid)))
        std::this_thread::yield();
    const bool early = returned;
    if (!early)
        wakeUp();
    waiter.join();
    EXPECT_FALSE(early) << "the wait ended before anything woke it";
}

TEST(SysWakeup, WakeUpsAreKeptUntilTheNextWaitAndTakenByIt) {
    sys::Wakeup w;
    SocketPair connection;
    w.wake();
    w.wake();
    w.wait(connection.fd[0]);  // returns at once: made before it, not lost
    // Both were taken: the next wait sleeps until woken again.
    expectWokenWhileAsleep(w, connection.fd[0], [&] { w.wake(); });
}

TEST(SysWakeup, WakeUpNeedsNothingOnTheWatchedConnection) {
    // Another thread reads the connection dry (as the frame thread's GL calls
    // read the X connection): the sleeper still wakes.
    sys::Wakeup w;
    SocketPair connection;
    expectWokenWhileAsleep(w, connection.fd[0], [&] {
        char byte = 'x';
        ASSERT_EQ(1, write(connection.fd[1], &byte, 1));
        ASSERT_EQ(1, read(connection.fd[0], &byte, 1));
        w.wake();
    });
}

TEST(SysWakeup, InputOnTheWatchedConnectionEndsTheWait) {
    sys::Wakeup w;
    SocketPair connection;
    expectWokenWhileAsleep(w, connection.fd[0], [&] {
        const char byte = 'x';
        ASSERT_EQ(1, write(connection.fd[1], &byte, 1));
    });
}

sys::Wakeup* s_signalWakeup = nullptr;

TEST(SysWakeup, SignalCaughtOnAnotherThreadWakesTheSleeper) {
    sys::Wakeup w;
    s_signalWakeup = &w;
    struct sigaction action = {}, previous = {};
    action.sa_handler = [](int) { s_signalWakeup->wake(); };
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));
    // The sleeper blocks the signal, so only the wake-up can end its wait.
    sigset_t blocked, old;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &old);
    std::thread catcher;
    {
        expectWokenWhileAsleep(w, -1, [&] {
            catcher = std::thread([] {
                sigset_t unblocked;
                sigemptyset(&unblocked);
                sigaddset(&unblocked, SIGUSR1);
                pthread_sigmask(SIG_UNBLOCK, &unblocked, nullptr);
                pthread_kill(pthread_self(), SIGUSR1);
            });
        });
    }
    catcher.join();
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGUSR1, &previous, nullptr);
    s_signalWakeup = nullptr;
}

} // namespace
