/*
 * Implements WindowSystem by forwarding each call to the matching sys function with the same
 * arguments. messageBox is the one call that changes its input, stripping any Lua call stack from
 * the text before it is shown. AppDelegate and OpenGLView reach the window, the context lock and
 * the frame driver through this interface.
 */
#include <framework/SysWindowSystem.h>

#include <lua/LuaException.h>
#include <sys/MainLoop.h>
#include <sys/MessageBox.h>

namespace framework {

void SysWindowSystem::screenSize(int* width, int* height) {
    sys::screenSize(width, height);
}

void SysWindowSystem::usableArea(sys::WindowRect* area) {
    sys::usableArea(area);
}

void SysWindowSystem::drawableSize(int* width, int* height) {
    sys::drawableSize(width, height);
}

void SysWindowSystem::pointerPosition(int* x, int* y) {
    sys::pointerPosition(x, y);
}

void SysWindowSystem::openWindow(const lang::String& title, const sys::WindowRect& rect) {
    sys::openWindow(title, rect);
}

void SysWindowSystem::showWindow() {
    sys::showWindow();
}

void SysWindowSystem::setMinimumSize(int width, int height) {
    sys::setMinimumSize(width, height);
}

void SysWindowSystem::setContentSize(int width, int height) {
    sys::setContentSize(width, height);
}

bool SysWindowSystem::setFullScreen(bool on) {
    return sys::setFullScreen(on);
}

bool SysWindowSystem::setMouseCaptured(bool captured) {
    return sys::setMouseCaptured(captured);
}

// Paired with unlockContext by WindowSystem::ContextLock, which AppDelegate and OpenGLView hold
// around their uses of the context.
void SysWindowSystem::lockContext() {
    sys::lockContext();
}

void SysWindowSystem::unlockContext() {
    sys::unlockContext();
}

sys::FrameDriver& SysWindowSystem::frameDriver() {
    return sys::frameDriver();
}

int SysWindowSystem::messageBox(const lang::String& title, const lang::String& text, int set) {
    // The player reads what went wrong; the script call stack stays on standard error.
    return sys::messageBox(title, lua::withoutCallStack(text), set);
}

void SysWindowSystem::requestTerminate(int status) {
    sys::requestTerminate(status);
}

} // namespace framework
