#include <lang/Format.h>
#include <lang/FormatException.h>

#include <algorithm>
#include <vector>

namespace lang {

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
    const int formatPos = m_pattern.charAt(q + 1) == ',' ? q + 2 : q + 1;
    return m_args[m_pattern.charAt(q) - '0'].format(buf, n, m_pattern, formatPos);
}

// Messages whose literal text runs far past the first buffer are cut near its
// size: format(buf, n) stops counting the pattern once the buffer is full.
String Format::format() const {
    const int FIRST_BUFFER = 512;
    char buf[FIRST_BUFFER];
    const int r = format(buf, FIRST_BUFFER);
    if (r < FIRST_BUFFER)
        return String(buf);
    std::vector<char> big(r + 2, 0);
    format(big.data(), r + 2);
    return String(big.data());
}

} // namespace lang
