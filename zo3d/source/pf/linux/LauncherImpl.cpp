/*
 * Hands the URL to sys::openURL and reports its success.
 */
#include "../LauncherImpl.h"

#include <sys/Desktop.h>

namespace pf {

bool LauncherImpl::openURL(const lang::String& url) {
    return sys::openURL(url);
}

} // namespace pf
