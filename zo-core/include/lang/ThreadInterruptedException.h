#ifndef LANG_THREADINTERRUPTEDEXCEPTION_H
#define LANG_THREADINTERRUPTEDEXCEPTION_H

#include <lang/Exception.h>

namespace lang {

/** Thrown by a thread body to end its thread. */
class ThreadInterruptedException : public Exception {
public:
    using Exception::Exception;
};

} // namespace lang

#endif
