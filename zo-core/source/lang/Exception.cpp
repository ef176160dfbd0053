/*
 * Reports an internal error as a warning with file and line, then throws it as an Exception.
 */
#include <lang/Exception.h>
#include <lang/Debug.h>

namespace lang {

void internalError(const char* file, int line, const char* msg) {
    Debug::warning("INTERNAL ERROR: %s(%d): %s\n", file, line, msg);
    throwError(Exception(Format("Internal error at {0}({1}): {2}", file, line, msg)));
}

} // namespace lang
