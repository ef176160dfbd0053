/*
 * Expands a pattern whose {N} or {N,fmt} placeholders name one of up to MAX_ARGS Formattable
 * arguments; a backslash makes the next character literal. format(buf, n) writes into a fixed
 * buffer while counting the length, and format() retries with a larger heap buffer when the first
 * 512 bytes were not enough. Bad placeholders throw FormatException.
 */
#include <lang/Format.h>
#include <lang/FormatException.h>

#include <algorithm>
#include <vector>

namespace lang {

// The argument count is clamped to 0..MAX_ARGS, and only that many arguments are copied.
Format::Format(const String& pattern, int n, const Formattable* args) : m_pattern(pattern), m_argc(std::min(std::max(n, 0), MAX_ARGS)) {
    std::copy(args, args + m_argc, m_args);
}

int Format::format(char* buf, int n) const {
    const int size = m_pattern.length();
    int d = 0;
    bool escaped = false;
    for (int i = 0; d < n && i < size;) {
        const char c = m_pattern.charAt(i);
        if (c == '{' && !escaped && i + 1 < size) {
            // An escaped '{', or a '{' that is the pattern's last character, falls through and
            // prints literally.
            d += formatPlaceholder(buf + d, std::max(n - d, 0), &i);
        } else if (c == '\\' && !escaped) {
            escaped = true;
            ++i;
        } else {
            buf[d++] = c;
            ++i;
            escaped = false;
        }
    }
    const int last = std::min(d, n - 1);
    if (last >= 0)
        buf[last] = 0;
    // Returns the length plus one for the terminator; a placeholder can report more than fits, so
    // a result above n means the text was cut.
    return d + 1;
}

// Formats the placeholder whose '{' is at *pos and moves *pos past its '}';
// returns the placeholder's full text length.
int Format::formatPlaceholder(char* buf, int n, int* pos) const {
    const int q = *pos + 1;
    const int close = m_pattern.indexOf("}", *pos);
    const char* problem = nullptr;
    if (close < 0)
        problem = "Failed to format \"{0}\", '}' not found after {1}";
    else if (close == q)
        problem = "Failed to format \"{0}\", argument index not found at {1}";
    else if (m_pattern.charAt(q) < '0' || m_pattern.charAt(q) > '9')
        problem = "Failed to format \"{0}\", digit expected at {1}";
    else if (m_pattern.charAt(q) - '0' >= m_argc)
        problem = "Failed to format \"{0}\", invalid argument index at {1}";
    if (problem)
        throwError(FormatException(Format(problem, m_pattern, q)));

    *pos = close + 1;
    // Only one digit names the argument; after it an optional comma starts the format text, e.g.
    // {0,0.00}.
    const int formatPos = m_pattern.charAt(q + 1) == ',' ? q + 2 : q + 1;
    return m_args[m_pattern.charAt(q) - '0'].format(buf, n, m_pattern, formatPos);
}

String Format::format() const {
    const int FIRST_BUFFER = 512;
    char first[FIRST_BUFFER];
    int produced = format(first, FIRST_BUFFER);
    if (produced <= FIRST_BUFFER)
        return String(first);
    // A full buffer stops the count: the text after it is not measured, so the buffer grows until it fits.
    std::vector<char> buf;
    for (int n = FIRST_BUFFER; produced > n; produced = format(buf.data(), n)) {
        n = std::max(produced, 2 * n);
        buf.resize(n);
    }
    return String(buf.data());
}

} // namespace lang
