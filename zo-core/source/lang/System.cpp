/*
 * Reads the wall clock with clock_gettime and reports it as milliseconds or microseconds since the
 * epoch.
 */
#include <lang/System.h>

#include <ctime>

namespace lang {

namespace {

timespec now() {
    timespec t = {};
    clock_gettime(CLOCK_REALTIME, &t);
    return t;
}

} // namespace

int64_t System::currentTimeMillis() {
    const timespec t = now();
    // Example: 5 s and 250000000 ns give 5000 + 250 = 5250 ms.
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int64_t System::currentTimeMicros() {
    const timespec t = now();
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

} // namespace lang
