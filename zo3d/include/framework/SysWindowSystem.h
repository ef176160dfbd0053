/*
 * Declares the platform-layer WindowSystem, which overrides every pure virtual method of that
 * interface; WindowSystem::ContextLock drives its lockContext and unlockContext pair.
 */
#ifndef FRAMEWORK_SYSWINDOWSYSTEM_H
#define FRAMEWORK_SYSWINDOWSYSTEM_H

#include <framework/WindowSystem.h>

namespace framework {

/** The window system of the platform layer. */
class SysWindowSystem : public WindowSystem {
public:
    void screenSize(int* width, int* height) override;
    void usableArea(sys::WindowRect* area) override;
    void drawableSize(int* width, int* height) override;
    void pointerPosition(int* x, int* y) override;
    void openWindow(const lang::String& title, const sys::WindowRect& rect) override;
    void showWindow() override;
    void setMinimumSize(int width, int height) override;
    void setContentSize(int width, int height) override;
    bool setFullScreen(bool on) override;
    bool setMouseCaptured(bool captured) override;
    // OpenGLView takes this lock after its update lock and before its input lock, so callers
    // holding the input lock must not take it.
    void lockContext() override;
    void unlockContext() override;
    sys::FrameDriver& frameDriver() override;
    int messageBox(const lang::String& title, const lang::String& text, int set) override;
    // The first request's status wins, so later calls from any thread cannot change the exit
    // status.
    void requestTerminate(int status) override;
};

} // namespace framework

#endif
