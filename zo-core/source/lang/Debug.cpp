#include <lang/Debug.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace lang {

namespace {

// Atomic: debug lines may come from any thread while a test swaps the capture.
std::atomic<Debug::Capture> s_capture{nullptr};
std::atomic<bool> s_showWarnings{false};

/** Formats the line for the capture and, when toStderr, for standard error; nothing when neither wants it. */
void emit(bool toStderr, const char* format, va_list args) {
    Debug::Capture capture = s_capture.load(std::memory_order_acquire);
    if (!capture && !toStderr)
        return;
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    std::vector<char> text(length < 0 ? 1 : size_t(length) + 1, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    if (capture)
        capture(text.data());
    if (toStderr)
        std::fputs(text.data(), stderr);
}

} // namespace

void Debug::printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(false, format, args);
    va_end(args);
}

void Debug::warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    emit(s_showWarnings.load(std::memory_order_relaxed), format, args);
    va_end(args);
}

void Debug::showWarnings(bool show) {
    s_showWarnings.store(show, std::memory_order_relaxed);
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
