/*
 * Accepts text only as an http or https URL: a scheme matched regardless of case, nothing but URI
 * characters and complete percent escapes anywhere, and a non-empty host. The helpers test single
 * characters and cut the host out of the authority.
 */
#include <sys/OpenableUrl.h>

namespace sys {

namespace {

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isUriCharacter(char c) {
    return isAsciiAlnum(c) || std::string_view("-._~:/?#[]@!$&'()*+,;=").find(c) != std::string_view::npos;
}

bool hasSchemePrefix(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        // Only the text is folded to lower case, so prefix must be lower case.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The host of an authority "user@host:port" ("[v6]" kept whole).
std::string_view hostOf(std::string_view authority) {
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        return close == std::string_view::npos ? std::string_view() : authority.substr(1, close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

} // namespace

bool isOpenableUrl(std::string_view text) {
    std::string_view rest;
    if (hasSchemePrefix(text, "http://"))
        rest = text.substr(7);
    else if (hasSchemePrefix(text, "https://"))
        rest = text.substr(8);
    else
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // A '%' needs two hex digits after it: in "a%4", i + 2 reaches the size and the text
            // fails.
            if (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
                return false;
            i += 2;
        } else if (!isUriCharacter(text[i])) {
            return false;
        }
    }
    return !hostOf(rest.substr(0, rest.find_first_of("/?#"))).empty();
}

} // namespace sys
