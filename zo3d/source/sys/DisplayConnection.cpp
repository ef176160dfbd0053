// The only user of Xlib: the main loop watches the connection SDL opened, and every connection
// the process opens ends the program cleanly when its X server goes.
#include "DisplayConnection.h"

#include "Video.h"

#include <lang/Debug.h>
#include <lang/EndRequest.h>

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/extensions/Xext.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace sys {

namespace {

std::atomic<Display*> s_display{nullptr};
std::atomic<bool> s_windowed{false};
std::atomic<bool> s_lost{false};
// The game's pid, as the alert's helper inherits it.
std::atomic<pid_t> s_pid{0};
std::atomic<XErrorHandler> s_errorHandler{nullptr};
std::atomic<XextErrorHandler> s_extensionHandler{nullptr};
// Set once a lost connection gave no answer to a question about an extension (XCB does not tell
// Xlib's handlers).
std::atomic<bool> s_unanswered{false};

// Xlib's default ends the process from whichever thread met the loss, inside Xlib, while another
// may wait for the display there: exit handlers that join that thread wait for ever.
int onConnectionError(Display* display) {
    // In the alert's helper (SDL shows its box from a forked child) the box just ends, without the
    // game's exit handlers: the game goes on to meet its own loss.
    if (getpid() != s_pid)
        _exit(1);
    // Before the window nothing waits to be saved, while SDL, Mesa and the X libraries starting up
    // would go on with what the lost connection did not give (Xlib opening it included).
    if (!s_windowed) {
        lang::Debug::warning("Lost the display %s before the game could start\n", DisplayString(display));
        _exit(1);
    }
    return 0;
}

// Called after onConnectionError on a connection lost once the window is there; returning lets
// the thread unwind, and every later call on the connection returns at once.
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
// drawing when the loss comes); the handler before this one ends the process for them.
int onProtocolError(Display* display, XErrorEvent* error) {
    return s_lost ? 0 : s_errorHandler.load()(display, error);
}

// The X extension library says on standard error that an extension is missing, also when it is
// only that the lost connection gave no answer: the loss is said once, above.
int onMissingExtension(Display* display, const char* name, const char* reason) {
    if (s_lost || s_unanswered)
        return 0;
    if (const XextErrorHandler previous = s_extensionHandler)
        return previous(display, name, reason);
    // The library's own message: its default handler is not handed out.
    std::fprintf(stderr, "Xlib:  extension \"%s\" %s on display \"%s\".\n", name, reason, DisplayString(display));
    return 0;
}

// Every connection from its first request on (Xlib's own while it opens included): SDL opens two
// while it starts, before any window, and its alert's helper one of its own.
void guardOpening() {
    pid_t none = 0;
    if (s_pid.compare_exchange_strong(none, getpid())) {
        XSetIOErrorHandler(&onConnectionError);
        // Under the handler SDL puts over it, which calls it.
        s_errorHandler = XSetErrorHandler(&onProtocolError);
        s_extensionHandler = XSetExtensionErrorHandler(&onMissingExtension);
    }
}

} // namespace

void attachDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    Display* display = nullptr;
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        display = info.info.x11.display;
    s_display = display;
    if (display)
        s_windowed = true;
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

namespace {

// The library's own call that a stand-in below wraps.
template <class Call>
Call libraryCall(const char* name) {
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" Display* XOpenDisplay(const char* name) {
    static const auto xlib = libraryCall<decltype(&XOpenDisplay)>("XOpenDisplay");
    sys::guardOpening();
    Display* display = xlib(name);
    if (display)
        XSetIOErrorExitHandler(display, &sys::onConnectionLost, nullptr);
    return display;
}

// Mesa's software back end asks for the window's size before each frame's first drawing and takes
// what a failed call leaves, whatever was on its stack, for the size: after the display is lost it
// draws into a picture of that size and crashes. A failed call here says nothing is there.
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned int* width, unsigned int* height, unsigned int* border,
                               unsigned int* depth) {
    static const auto xlib = libraryCall<decltype(&XGetGeometry)>("XGetGeometry");
    const Status status = xlib(display, drawable, root, x, y, width, height, border, depth);
    if (!status) {
        *root = None;
        *x = *y = 0;
        *width = *height = *border = *depth = 0;
    }
    return status;
}

// SDL reads the modifier keys' map each time its window takes the focus, and the focus may come just
// before the display goes: Xlib's own call then reads a reply that never came (what its stack held
// decides between no map, which SDL does not look for, and an abort inside Xlib). Asked through XCB,
// which says when no reply came, a lost connection gives an empty map: no key is a modifier.
extern "C" XModifierKeymap* XGetModifierMapping(Display* display) {
    xcb_connection_t* connection = XGetXCBConnection(display);
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    const int perModifier = reply ? reply->keycodes_per_modifier : 0;
    XModifierKeymap* map = XNewModifiermap(perModifier);
    if (map && perModifier > 0)
        std::memcpy(map->modifiermap, xcb_get_modifier_mapping_keycodes(reply), 8 * perModifier);
    std::free(reply);
    return map;
}

// Mesa's GLX asks whether the server shares memory as it loads and reads the reply without looking
// whether one came: a lost connection gives none (XCB's own calls never tell Xlib's handlers, so the
// loss may not be known yet). No reply there says the extension is missing.
extern "C" xcb_query_extension_reply_t* xcb_query_extension_reply(xcb_connection_t* connection,
                                                                  xcb_query_extension_cookie_t cookie,
                                                                  xcb_generic_error_t** error) {
    static const auto xcb = libraryCall<decltype(&xcb_query_extension_reply)>("xcb_query_extension_reply");
    xcb_query_extension_reply_t* reply = xcb(connection, cookie, error);
    if (!reply && xcb_connection_has_error(connection)) {
        sys::s_unanswered = true;
        reply = static_cast<xcb_query_extension_reply_t*>(std::calloc(1, sizeof *reply));
    }
    return reply;
}
