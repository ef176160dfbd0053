/*
 * Raises a freshly built OutOfMemoryException through the shared throwError path.
 */
#include <lang/OutOfMemoryException.h>

namespace lang {

void throw_OutOfMemoryException() {
    throwError(OutOfMemoryException());
}

} // namespace lang
