#ifndef FRAMEWORK_SAVEDPATHLIMIT_H
#define FRAMEWORK_SAVEDPATHLIMIT_H

#include <lang/String.h>

namespace framework {

/**
 * Why the folder for saved games cannot hold a file named name, its path passing what
 * io::appDataPath joins, naming the longest folder of its kind that could; "" when it can.
 */
lang::String savedPathTooLong(const lang::String& folder, const lang::String& name);

} // namespace framework

#endif
