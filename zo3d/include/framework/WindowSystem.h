#ifndef FRAMEWORK_WINDOWSYSTEM_H
#define FRAMEWORK_WINDOWSYSTEM_H

#include <lang/String.h>
#include <sys/FrameDriver.h>
#include <sys/Window.h>

namespace framework {

/**
 * What the desktop shell needs of the window system: the one window, its
 * context lock, the frame driver, alerts and the end of the main loop.
 * SysWindowSystem forwards to the platform layer; tests put fakes here.
 */
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual void screenSize(int* width, int* height) = 0;
    /** The part of the screen that windows may take. */
    virtual void usableArea(sys::WindowRect* area) = 0;
    /** Any thread. */
    virtual void drawableSize(int* width, int* height) = 0;
    virtual void pointerPosition(int* x, int* y) = 0;

    /** @exception lang::Exception "No OpenGL pixel format: ..." */
    virtual void openWindow(const lang::String& title, const sys::WindowRect& rect) = 0;
    virtual void showWindow() = 0;
    virtual void setMinimumSize(int width, int height) = 0;
    virtual void setContentSize(int width, int height) = 0;
    virtual bool setFullScreen(bool on) = 0;
    /** Any thread; carried out on the main thread. */
    virtual bool setMouseCaptured(bool captured) = 0;

    virtual void lockContext() = 0;
    virtual void unlockContext() = 0;
    virtual sys::FrameDriver& frameDriver() = 0;

    /** A modal alert with the given button set (main thread). */
    virtual int messageBox(const lang::String& title, const lang::String& text, int set) = 0;
    /** Ends the main loop with this status; any thread, the first request wins. */
    virtual void requestTerminate(int status) = 0;

    /** Holds the context lock for a scope. */
    class ContextLock {
    public:
        explicit ContextLock(WindowSystem& ws) : m_ws(ws) { m_ws.lockContext(); }
        ~ContextLock() { m_ws.unlockContext(); }
        ContextLock(const ContextLock&) = delete;
        ContextLock& operator=(const ContextLock&) = delete;

    private:
        WindowSystem& m_ws;
    };
};

} // namespace framework

#endif
