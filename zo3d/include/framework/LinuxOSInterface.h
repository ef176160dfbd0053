#ifndef FRAMEWORK_LINUXOSINTERFACE_H
#define FRAMEWORK_LINUXOSINTERFACE_H

#include <framework/OSInterface.h>

#include <atomic>

namespace framework {

/** The desktop platform object: most slots forward to the shell, several do nothing here. */
class LinuxOSInterface : public OSInterface {
public:
    /** What the platform object asks of the shell. */
    class Delegate {
    public:
        /** The rendering context; null before it exists. */
        virtual gr::Context* getContext() = 0;
        /** Main thread. */
        virtual void startUpdate() = 0;
        virtual void stopUpdate() = 0;
        virtual void goFullScreenAndStart() = 0;
        virtual void goWindowAndStart() = 0;
        /** Any thread. */
        virtual bool isInFullscreen() const = 0;
        /** The window system's capture, carried out on the main thread; any thread. */
        virtual bool setMouseCaptured(bool captured) = 0;

    protected:
        ~Delegate() = default;
    };

    explicit LinuxOSInterface(Delegate& delegate);

    /** Null gives the empty path. */
    void setDefaultDataPath(const char* path);
    bool userDisabledUpdate() const { return m_userDisabledUpdate; }
    /** Main thread, at start-up only. */
    void setSavingOff(const lang::String& reason) { m_savingOff = reason; }

    void loadShaders(const lang::String& path, bool reload) override;
    lang::String getDefaultDataPath() override;
    void setResolution(int width, int height) override;
    void setOrientation(gr::Context::OrientationType orientation) override;
    void allowSleep(bool allow) override;
    bool isSilentProfile() override;
    /** From another thread than the main loop's, the flag changes at once and the shell's work is posted. */
    void startUpdate() override;
    void stopUpdate() override;
    /** Returns at once; the switch runs on the main thread afterwards. */
    void setFullscreen(bool fullscreen) override;
    bool isFullscreen() const override;
    /** The flag follows only a capture that took. */
    void captureMouse(bool capture) override;
    bool isMouseCaptured() const override;
    void setCursor(const lang::String& name) override;
    lang::String savingOff() const override { return m_savingOff; }

private:
    Delegate& m_delegate;
    lang::String m_defaultDataPath;
    lang::String m_savingOff;
    std::atomic<bool> m_userDisabledUpdate{false};
    std::atomic<bool> m_mouseCaptured{false};

    void onMainThread(void (Delegate::*operation)());
};

} // namespace framework

#endif
