// The only user of Xlib: the main loop watches the connection SDL opened.
#include "DisplayConnection.h"

#include "Video.h"

#include <lang/Debug.h>
#include <lang/EndRequest.h>

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <atomic>
#include <dlfcn.h>
#include <unistd.h>

namespace sys {

namespace {

std::atomic<Display*> s_display{nullptr};
std::atomic<bool> s_lost{false};
std::atomic<pid_t> s_pid{0};
std::atomic<XErrorHandler> s_errorHandler{nullptr};

// Xlib's default ends the process from whichever thread met the loss, inside Xlib, while another
// may wait for the display there: exit handlers that join that thread wait for ever.
int onConnectionError(Display*) {
    // In the alert's helper (SDL shows its box from a forked child) the box just ends, without the
    // game's exit handlers: the game goes on to meet its own loss.
    if (getpid() != s_pid)
        _exit(1);
    return 0;
}

// Called after onConnectionError on the window's connection; returning lets the thread unwind, and
// every later call on the connection returns at once.
void onConnectionLost(Display* display, void*) {
    // Xlib keeps this thread's hold of the display: any other thread's next call would wait for it.
    XUnlockDisplay(display);
    if (s_lost.exchange(true))
        return;
    lang::Debug::warning("Lost the display %s: ending\n", DisplayString(display));
    lang::EndRequest::set();
    wakeLoop();
}

// Mesa's GLX makes up errors for a window the lost display no longer knows (a frame may be
// drawing when the loss comes); the handler before this one (SDL's) ends the process for them.
int onProtocolError(Display* display, XErrorEvent* error) {
    return s_lost ? 0 : s_errorHandler.load()(display, error);
}

// Each video start opens a connection of its own.
void guard(Display* display) {
    s_lost = false;
    s_pid = getpid();
    XSetIOErrorHandler(&onConnectionError);
    XSetIOErrorExitHandler(display, &onConnectionLost, nullptr);
    const XErrorHandler previous = XSetErrorHandler(&onProtocolError);
    if (previous != &onProtocolError)
        s_errorHandler = previous;
}

} // namespace

void attachDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Display* display = nullptr;
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        display = info.info.x11.display;
    if (display)
        guard(display);
    s_display = display;
}

bool displayLost() {
    return s_lost;
}

int displaySocket() {
    Display* display = s_display;
    // A lost connection's socket stays readable: the loop would spin on it.
    return display && !s_lost ? ConnectionNumber(display) : -1;
}

bool displayHasWindowManager() {
    Display* display = s_display;
    if (!display)
        return true;
    // An EWMH window manager names its check window on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &items, &left, &data);
    if (data)
        XFree(data);
    return status == Success && type == XA_WINDOW && items == 1;
}

bool displayHasQueuedEvents() {
    Display* display = s_display;
    return display && XEventsQueued(display, QueuedAlready) > 0;
}

} // namespace sys

// Mesa's software back end asks for the window's size before each frame's first drawing and takes
// what a failed call leaves, whatever was on its stack, for the size: after the display is lost it
// draws into a picture of that size and crashes. A failed call here says nothing is there.
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned int* width, unsigned int* height, unsigned int* border,
                               unsigned int* depth) {
    using Call = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*,
                            unsigned int*, unsigned int*);
    static const Call xlib = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "XGetGeometry"));
    const Status status = xlib(display, drawable, root, x, y, width, height, border, depth);
    if (!status) {
        *root = None;
        *x = *y = 0;
        *width = *height = *border = *depth = 0;
    }
    return status;
}
