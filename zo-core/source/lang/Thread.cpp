#include <lang/Thread.h>
#include <lang/Exception.h>

#include <cerrno>
#include <ctime>
#include <sched.h>

namespace lang {

namespace {

// The heap Functor belongs to the thread: it is deleted here once the call is over.
void* run(void* arg) {
    Functor* f = static_cast<Functor*>(arg);
    try {
        (*f)();
    } catch (...) {
    }
    delete f;
    return nullptr;
}

} // namespace

Thread::Thread(const Functor& f, bool join) : m_thread(), m_join(join), m_joined(false) {
    Functor* copy = new Functor(f);
    if (pthread_create(&m_thread, nullptr, run, copy) != 0) {
        delete copy;
        throwError(Exception(Format("Creating thread failed")));
    }
}

Thread::~Thread() {
    if (m_joined)
        return;
    // A thread cannot join itself, and an unjoined thread must be detached or it leaks.
    if (m_join && !pthread_equal(m_thread, pthread_self()))
        pthread_join(m_thread, nullptr);
    else
        pthread_detach(m_thread);
}

void Thread::join() {
    // pthread_join on a thread already joined is undefined, so remember success.
    if (!m_joined)
        m_joined = pthread_join(m_thread, nullptr) == 0;
}

int Thread::priority() const {
    int policy = 0;
    sched_param param = {};
    if (!m_joined)
        pthread_getschedparam(m_thread, &policy, &param);
    return param.sched_priority;
}

void Thread::setPriority(int p) {
    int policy = 0;
    sched_param param = {};
    if (m_joined || pthread_getschedparam(m_thread, &policy, &param) != 0)
        return;
    param.sched_priority = p;
    pthread_setschedparam(m_thread, policy, &param);
}

void Thread::sleep(unsigned ms) {
    timespec left = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

void Thread::yield() {
    sched_yield();
}

} // namespace lang
