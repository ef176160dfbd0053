// isOpenableUrl accepts only http(s) addresses made of RFC 3986 characters.
#include "../../include/sys/OpenableUrl.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string_view>

namespace {

bool startsWithWebScheme(std::string_view s) {
    return (s.size() >= 7 && strncasecmp(s.data(), "http://", 7) == 0) ||
           (s.size() >= 8 && strncasecmp(s.data(), "https://", 8) == 0);
}

bool isPrintableUriByte(unsigned char c) {
    // strchr also matches the terminator when c is zero, but c > 0x20 has already excluded zero.
    return c > 0x20 && c < 0x7f && !std::strchr("\"<>\\^`{|}", c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!sys::isOpenableUrl(text))
        return 0;
    if (!startsWithWebScheme(text))
        std::abort();
    for (size_t i = 0; i < size; ++i) {
        if (!isPrintableUriByte(data[i]))
            std::abort();
    }
    return 0;
}
