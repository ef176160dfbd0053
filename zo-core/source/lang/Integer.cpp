/*
 * Parses base 10 with strtoll, reports the stop position through end, and clamps to int range; err
 * is ignored.
 */
#include <lang/Integer.h>

#include <cstdlib>

namespace lang {

int Integer::parse(const char* text, const char** end, int*) {
    char* stop = nullptr;
    const long long v = std::strtoll(text, &stop, 10);
    if (end)
        *end = stop;
    if (v > MAX_VALUE)
        return MAX_VALUE;
    if (v < MIN_VALUE)
        return MIN_VALUE;
    return static_cast<int>(v);
}

} // namespace lang
