#ifndef IO_APPDATAPATH_H
#define IO_APPDATAPATH_H

#include <lang/String.h>

namespace io {

/**
 * The path of the file name in the per-user folder root, the one join of the per-user streams
 * and lock: root as it is (the system's own path of the folder, where a '\' belongs to a name),
 * a '/', then name normalised as PathName normalises it, without a leading separator. An empty
 * root gives the normalised name alone.
 * @exception IOException "Too long path name..." or "Path name buffer overflow..." when the
 * joined path passes what a PathName holds, the limits the game's saved files are sized for.
 */
lang::String appDataPath(const lang::String& root, const lang::String& name);

} // namespace io

#endif
