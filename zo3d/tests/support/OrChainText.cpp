#include "OrChainText.h"

#include <algorithm>

namespace {

/** The most "or"s a chain may hold: its first jump must reach its end. */
const size_t MAX_CHAIN = 50000;
const char OR[] = " or a";
const size_t OR_BYTES = sizeof(OR) - 1;

std::string ors(size_t count) {
    std::string text;
    text.reserve(count * OR_BYTES);
    for (size_t i = 0; i < count; ++i)
        text += OR;
    return text;
}

} // namespace

std::string orChainText(size_t bytes) {
    return "local a x = a" + ors(bytes / OR_BYTES);
}

std::string uncalledOrChainsText(size_t bytes) {
    std::string text = "local function f() local a, x\n";
    for (size_t left = bytes / OR_BYTES; left > 0; left -= std::min(left, MAX_CHAIN))
        text += "x = a" + ors(std::min(left, MAX_CHAIN)) + "\n";
    return text + "end a = 1";
}
