#ifndef LANG_THROWABLE_H
#define LANG_THROWABLE_H

#include <lang/Format.h>

namespace lang {

/**
 * Root of the exception classes. An exception is nothing but its message,
 * kept unformatted until a catcher asks for the text.
 */
class Throwable {
public:
    Throwable() = default;
    /** Formats the message once, so a malformed pattern fails here with FormatException. */
    Throwable(const Format& msg);

    const Format& getMessage() const { return m_msg; }

    /** Writes "EXCEPTION: <message>" to standard output. */
    void showExceptionDialog() const;

private:
    Format m_msg;
};

/** Throws e by value as an object of type T. */
template <class T>
[[noreturn]] void throwError(T e) { throw e; }

} // namespace lang

#endif
