#ifndef LANG_OUTOFMEMORYEXCEPTION_H
#define LANG_OUTOFMEMORYEXCEPTION_H

#include <lang/Exception.h>

namespace lang {

/** A failed allocation; its message is empty. */
class OutOfMemoryException : public Exception {
public:
    using Exception::Exception;
};

[[noreturn]] void throw_OutOfMemoryException();

} // namespace lang

#endif
