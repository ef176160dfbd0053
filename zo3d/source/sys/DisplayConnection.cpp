// The only user of Xlib: the main loop watches the connection SDL opened.
#include "DisplayConnection.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <atomic>

namespace sys {

namespace {

std::atomic<Display*> s_display{nullptr};

} // namespace

void attachDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Display* display = nullptr;
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        display = info.info.x11.display;
    s_display = display;
}

int displaySocket() {
    Display* display = s_display;
    return display ? ConnectionNumber(display) : -1;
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
