#ifndef LANG_SYSTEM_H
#define LANG_SYSTEM_H

#include <cstdint>

namespace lang {

/** The wall clock. */
class System {
public:
    /** Milliseconds since 1 January 1970. */
    static int64_t currentTimeMillis();
    /** Microseconds since 1 January 1970. */
    static int64_t currentTimeMicros();
};

} // namespace lang

#endif
