#include "Wakeup.h"

#include <lang/Exception.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace sys {

Wakeup::Wakeup() : m_fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (m_fd < 0)
        throw lang::Exception(lang::Format("Cannot make the main loop's wake-up: {0}", std::strerror(errno)));
}

Wakeup::~Wakeup() {
    close(m_fd);
}

void Wakeup::wake() noexcept {
    const int saved = errno;  // a signal handler must leave errno as it found it
    const uint64_t one = 1;
    // Fails only when the counter is full, and then a wake-up is pending anyway.
    (void)!write(m_fd, &one, sizeof one);
    errno = saved;
}

void Wakeup::wait(int watched) {
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {watched, POLLIN, 0}};
    if (poll(fds, watched >= 0 ? 2 : 1, -1) > 0 && (fds[0].revents & POLLIN) != 0) {
        uint64_t count = 0;
        (void)!read(m_fd, &count, sizeof count);
    }
}

} // namespace sys
