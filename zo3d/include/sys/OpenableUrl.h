#ifndef SYS_OPENABLEURL_H
#define SYS_OPENABLEURL_H

#include <string_view>

namespace sys {

/**
 * Whether text is a web address that may be handed to the browser: "http://"
 * or "https://" (any case), a non-empty host, and nothing but the characters
 * RFC 3986 allows in a URI, with each '%' starting two hexadecimal digits.
 * Starts nothing.
 */
bool isOpenableUrl(std::string_view text);

} // namespace sys

#endif
