/*
 * Looks up options in the program's argument list: an option is a word equal to the given text,
 * and its value is the word right after it; index 0 is never searched.
 */
#include <io/CommandLineParser.h>
#include <lang/Exception.h>
#include <lang/Integer.h>
#include <lang/String.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace io {

namespace {

// Integer::parse's rules (white space, sign, digits up to the first other
// character), but a value it would clamp or a text without digits is refused.
bool parseInt(const char* text, int* value) {
    char* end = nullptr;
    // strtoll sets errno only on error, so it is cleared first to tell a real ERANGE from a
    // leftover one.
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE || v < lang::Integer::MIN_VALUE || v > lang::Integer::MAX_VALUE)
        return false;
    *value = static_cast<int>(v);
    return true;
}

} // namespace

bool CommandLineParser::hasOption(const char* option) const {
    for (int i = 1; i < m_argc; ++i) {
        if (std::strcmp(m_argv[i], option) == 0)
            return true;
    }
    return false;
}

bool CommandLineParser::getString(const char* option, lang::String* value) const {
    const int i = findValue(option);
    if (i < 0)
        return false;
    *value = m_argv[i];
    return true;
}

bool CommandLineParser::getInt(const char* option, int* value) const {
    const int i = findValue(option);
    if (i < 0)
        return false;
    // A missing option gives false, but a value that is present and not a whole int throws.
    if (!parseInt(m_argv[i], value)) {
        lang::throwError(lang::Exception(
            lang::Format("Failed to parse integer from command line argument {0}, value was {1}", option, m_argv[i])));
    }
    return true;
}

int CommandLineParser::findValue(const char* option) const {
    // Stops one word early so that a match always has a following word; with {"prog", "-n", "5"}
    // it returns 2, and a trailing "-n" is not found.
    for (int i = 1; i + 1 < m_argc; ++i) {
        if (std::strcmp(m_argv[i], option) == 0)
            return i + 1;
    }
    return -1;
}

} // namespace io
