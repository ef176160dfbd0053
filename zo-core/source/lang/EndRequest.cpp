#include <lang/EndRequest.h>

#include <atomic>

namespace lang {

namespace {

// Set from signal handlers: only a lock-free atomic is safe there.
std::atomic<bool> s_set{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler sets the end request");

} // namespace

void EndRequest::set() noexcept {
    s_set = true;
}

void EndRequest::clear() noexcept {
    s_set = false;
}

bool EndRequest::isSet() noexcept {
    return s_set;
}

} // namespace lang
