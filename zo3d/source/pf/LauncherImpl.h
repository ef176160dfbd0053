/*
 * Declares the platform half behind Launcher::openURL, whose result Launcher returns unchanged.
 */
#ifndef PF_LAUNCHERIMPL_H
#define PF_LAUNCHERIMPL_H

#include <lang/Object.h>
#include <lang/String.h>

namespace pf {

class LauncherImpl : public lang::Object {
public:
    bool openURL(const lang::String& url);
};

} // namespace pf

#endif
