#ifndef SYS_DESKTOP_H
#define SYS_DESKTOP_H

#include <lang/String.h>

namespace sys {

/**
 * Hands an address that isOpenableUrl accepts to the desktop's browser
 * (xdg-open) and returns without waiting for it.
 * @return false when the address is refused or xdg-open could not be started.
 */
bool openURL(const lang::String& url);

/** $ZO_RESOURCE_DIR when absolute, else the folder holding the executable; no trailing '/'. */
lang::String resourceFolder();

/**
 * Base folder of per-user data: $XDG_DATA_HOME when absolute, else
 * $HOME/.local/share, else the password entry's home + "/.local/share".
 * Creates nothing.
 * @exception lang::Exception when no home folder is known.
 */
lang::String userDataFolder();

} // namespace sys

#endif
