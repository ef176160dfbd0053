#include <lang/Mutex.h>
#include <lang/Object.h>

#include <pthread.h>

namespace lang {

/**
 * A POSIX recursive mutex rather than std::recursive_mutex: the audio pump
 * tries a lock that another thread holds, and a stray unlock must stay a
 * harmless EPERM instead of undefined behaviour.
 */
class Mutex::MutexImpl : public Object {
public:
    MutexImpl() {
        pthread_mutexattr_t attr;
        pthread_mutexattr_init(&attr);
        pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
        pthread_mutex_init(&m_mutex, &attr);
        pthread_mutexattr_destroy(&attr);
    }

    ~MutexImpl() override { pthread_mutex_destroy(&m_mutex); }

    pthread_mutex_t m_mutex;
};

Mutex::Mutex() : m_impl(new MutexImpl) {}
Mutex::Mutex(const Mutex& other) = default;
Mutex& Mutex::operator=(const Mutex& other) = default;
Mutex::~Mutex() = default;

void Mutex::lock() {
    pthread_mutex_lock(&m_impl->m_mutex);
}

void Mutex::unlock() {
    pthread_mutex_unlock(&m_impl->m_mutex);
}

bool Mutex::tryLock() {
    return pthread_mutex_trylock(&m_impl->m_mutex) == 0;
}

} // namespace lang
