#ifndef LANG_FORMATEXCEPTION_H
#define LANG_FORMATEXCEPTION_H

#include <lang/Exception.h>

namespace lang {

/** Malformed message pattern or a number that cannot be parsed. */
class FormatException : public Exception {
public:
    using Exception::Exception;
};

} // namespace lang

#endif
