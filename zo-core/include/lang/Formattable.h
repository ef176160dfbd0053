#ifndef LANG_FORMATTABLE_H
#define LANG_FORMATTABLE_H

#include <lang/String.h>

namespace lang {

/** One argument of a Format: a number (always held as a double) or a text. */
class Formattable {
public:
    enum Type { VALUE_NONE, VALUE_NUMBER, VALUE_STRING };

    Formattable() : m_number(0), m_type(VALUE_NONE) {}
    Formattable(double v) : m_number(v), m_type(VALUE_NUMBER) {}
    Formattable(const char* s) : m_number(0), m_text(s), m_type(VALUE_STRING) {}
    Formattable(const String& s) : m_number(0), m_text(s), m_type(VALUE_STRING) {}

    Type type() const { return m_type; }
    double doubleValue() const { return m_number; }
    String stringValue() const { return m_text; }

    /**
     * Writes at most n bytes of this argument's text into buf. A number is
     * printed by the number format that starts at formatPos in pattern. Returns the full
     * length of the text, which may exceed what was written.
     */
    int format(char* buf, int n, const String& pattern, int formatPos) const;

private:
    double m_number;
    String m_text;
    Type m_type;

    String formatNumber(const String& pattern, int formatPos) const;
};

} // namespace lang

#endif
