// The only user of Xlib: the main loop watches the connection SDL opened.
#include "DisplayConnection.h"

#include <SDL_syswm.h>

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

bool displayHasQueuedEvents() {
    Display* display = s_display;
    return display && XEventsQueued(display, QueuedAlready) > 0;
}

} // namespace sys
