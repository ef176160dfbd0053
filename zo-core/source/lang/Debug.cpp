#include <lang/Debug.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace lang {

namespace {

// Atomic: debug lines may come from any thread while a test swaps the capture.
std::atomic<Debug::Capture> s_capture{nullptr};

} // namespace

void Debug::printf(const char* format, ...) {
    Capture capture = s_capture.load(std::memory_order_acquire);
    if (!capture)
        return;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> text(length < 0 ? 1 : size_t(length) + 1, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    capture(text.data());
}

Debug::Capture Debug::setCapture(Capture capture) {
    return s_capture.exchange(capture, std::memory_order_acq_rel);
}

const char* Debug::stripSourceFilename(const char* path) {
    const char* p = path;
    while (*p)
        ++p;
    for (int slashes = 0; p > path; --p) {
        if (p[-1] == '/' && ++slashes == 2)
            return p;
    }
    return path;
}

} // namespace lang
