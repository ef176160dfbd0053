#ifndef IO_RESOLVEDFOLDER_H
#define IO_RESOLVEDFOLDER_H

#include <lang/String.h>

namespace io {

/**
 * The path the system resolves folder to: links followed, "." and ".." taken as the system takes
 * them, a '\' kept as part of a name. "" when it names no folder, with errno saying why.
 */
lang::String resolvedFolder(const lang::String& folder);

} // namespace io

#endif
