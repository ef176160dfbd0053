/*
 * Serves the game's OS interface on Linux by forwarding to the delegate. Resolution and
 * orientation changes update the delegate's context and notify the App. Update start and stop run
 * on the main thread, and full-screen switches are always posted there. It remembers the default
 * data path, whether updates were stopped through it, and whether mouse capture succeeded; sleep,
 * cursor and shader loading do nothing.
 */
#include <framework/LinuxOSInterface.h>

#include <framework/App.h>
#include <sys/MainLoop.h>

namespace framework {

LinuxOSInterface::LinuxOSInterface(Delegate& delegate) : m_delegate(delegate) {}

void LinuxOSInterface::setDefaultDataPath(const char* path) {
    m_defaultDataPath = path ? path : "";
}

void LinuxOSInterface::loadShaders(const lang::String&, bool) {}

lang::String LinuxOSInterface::getDefaultDataPath() {
    return m_defaultDataPath;
}

// Reset first, so the App's resolutionChanged already sees the new size.
void LinuxOSInterface::setResolution(int width, int height) {
    if (gr::Context* context = m_delegate.getContext())
        context->reset(width, height);
    if (App* app = App::get())
        app->resolutionChanged();
}

void LinuxOSInterface::setOrientation(gr::Context::OrientationType orientation) {
    gr::Context* context = m_delegate.getContext();
    // Without a context, or with the orientation unchanged, the App is not told.
    if (!context || context->orientation() == orientation)
        return;
    context->setOrientation(orientation);
    if (App* app = App::get())
        app->orientationChanged();
}

void LinuxOSInterface::allowSleep(bool) {}

bool LinuxOSInterface::isSilentProfile() {
    return false;
}

// A frame cannot wait for the main thread to stop its own driver: the work is
// posted instead. Without a running main loop it runs here.
void LinuxOSInterface::onMainThread(void (Delegate::*operation)()) {
    Delegate* delegate = &m_delegate;
    // Off the main thread the call is posted; it runs inline on the main thread, or when posting
    // fails.
    if (sys::isMainThread() || !sys::postToMain([delegate, operation] { (delegate->*operation)(); }))
        (m_delegate.*operation)();
}

void LinuxOSInterface::startUpdate() {
    // Recorded before the call, so the delegate's code that checks userDisabledUpdate sees the new
    // value.
    m_userDisabledUpdate = false;
    onMainThread(&Delegate::startUpdate);
}

void LinuxOSInterface::stopUpdate() {
    m_userDisabledUpdate = true;
    onMainThread(&Delegate::stopUpdate);
}

void LinuxOSInterface::setFullscreen(bool fullscreen) {
    Delegate* delegate = &m_delegate;
    // Always deferred to the main loop, even when called from the main thread.
    sys::postToMain([delegate, fullscreen] {
        if (fullscreen)
            delegate->goFullScreenAndStart();
        else
            delegate->goWindowAndStart();
    });
}

bool LinuxOSInterface::isFullscreen() const {
    return m_delegate.isInFullscreen();
}

void LinuxOSInterface::captureMouse(bool capture) {
    // Only a capture the window system accepted changes the remembered state.
    if (m_delegate.setMouseCaptured(capture))
        m_mouseCaptured = capture;
}

bool LinuxOSInterface::isMouseCaptured() const {
    return m_mouseCaptured;
}

void LinuxOSInterface::setCursor(const lang::String&) {}

} // namespace framework
