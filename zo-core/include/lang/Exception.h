#ifndef LANG_EXCEPTION_H
#define LANG_EXCEPTION_H

#include <lang/Throwable.h>

namespace lang {

/** General failure; the class that callers catch. */
class Exception : public Throwable {
public:
    using Throwable::Throwable;
};

/** Throws Exception "Internal error at {file}({line}): {msg}". */
[[noreturn]] void internalError(const char* file, int line, const char* msg);

} // namespace lang

#endif
