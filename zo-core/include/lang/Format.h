#ifndef LANG_FORMAT_H
#define LANG_FORMAT_H

#include <lang/Formattable.h>

#include <type_traits>

namespace lang {

/**
 * A message pattern with numbered placeholders ("{0}" to "{9}", optionally
 * with a number format such as "{0,0.00}" or "{1,x}") and up to ten
 * arguments, kept unformatted until the text is needed.
 */
class Format {
public:
    static constexpr int MAX_ARGS = 10;

    Format() : m_argc(0) {}

    template <class... Args,
              class = std::enable_if_t<(std::is_constructible_v<Formattable, const Args&> && ...)>>
    Format(const String& pattern, const Args&... args) : m_pattern(pattern), m_argc(sizeof...(Args)), m_args{Formattable(args)...} {
        static_assert(sizeof...(Args) <= MAX_ARGS, "at most ten arguments");
    }

    /** Keeps the first min(n, 10) arguments of args. */
    Format(const String& pattern, int n, const Formattable* args);

    const String& pattern() const { return m_pattern; }
    void setPattern(const String& pattern) { m_pattern = pattern; }
    int arguments() const { return m_argc; }
    const Formattable& getArgument(int i) const { return m_args[i]; }

    /**
     * Formats into buf of n bytes, stopping once n characters are produced.
     * Returns the number of characters produced plus one.
     * @exception FormatException when the pattern is malformed.
     */
    int format(char* buf, int n) const;

    /** The whole message. */
    String format() const;

private:
    String m_pattern;
    int m_argc;
    Formattable m_args[MAX_ARGS];

    int formatPlaceholder(char* buf, int n, int* pos) const;
};

} // namespace lang

#endif
