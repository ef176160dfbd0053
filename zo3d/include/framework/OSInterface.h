#ifndef FRAMEWORK_OSINTERFACE_H
#define FRAMEWORK_OSINTERFACE_H

#include <gr/Context.h>
#include <lang/String.h>

namespace framework {

/** What the platform that runs the application offers it; the desktop shell implements it. */
class OSInterface {
public:
    virtual ~OSInterface() = default;

    virtual void loadShaders(const lang::String& path, bool reload) = 0;
    /** The folder that App::path resolves data files against. */
    virtual lang::String getDefaultDataPath() = 0;
    virtual void setResolution(int width, int height) = 0;
    virtual void setOrientation(gr::Context::OrientationType orientation) = 0;
    virtual void allowSleep(bool allow) = 0;
    virtual bool isSilentProfile() = 0;
    /** Resumes frame updates. */
    virtual void startUpdate() = 0;
    /** Suspends frame updates. */
    virtual void stopUpdate() = 0;
    virtual void setFullscreen(bool fullscreen) = 0;
    virtual bool isFullscreen() const = 0;
    virtual void captureMouse(bool capture) = 0;
    virtual bool isMouseCaptured() const = 0;
    virtual void setCursor(const lang::String& name) = 0;
    /**
     * Why tables saved for the player cannot be written (the per-user folder
     * could not be made), already told to the player; empty when saving works.
     */
    virtual lang::String savingOff() const { return lang::String(); }
};

} // namespace framework

#endif
