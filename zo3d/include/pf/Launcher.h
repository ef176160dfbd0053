#ifndef PF_LAUNCHER_H
#define PF_LAUNCHER_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace pf {

class LauncherImpl;

/** Opens web addresses and other programs. */
class Launcher : public lang::Object {
public:
    Launcher();
    ~Launcher() override;

    /** Opens an http or https address in the user's browser; false when refused or nothing started. */
    bool openURL(const lang::String& url);
    /** Not available on the desktop: false. */
    bool openSMS(const lang::String& number, const lang::String& text, const lang::String& a, const lang::String& b);
    /** Not available on the desktop: false. */
    bool openProgram(const lang::String& name);
    /** Not available on the desktop: false. */
    bool open(const lang::String& name);

private:
    lang::Ptr<LauncherImpl> m_impl;
};

} // namespace pf

#endif
