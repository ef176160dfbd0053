#include <sys/MainLoop.h>

#include "Dispatcher.h"
#include "DisplayConnection.h"
#include "InputTranslation.h"
#include "ModalAlert.h"
#include "Video.h"
#include "Wakeup.h"

#include <lang/EndRequest.h>
#include <sys/Window.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <unistd.h>

namespace sys {

namespace {

std::atomic<bool> s_terminateRequested{false};
std::atomic<int> s_status{0};

Wakeup& wakeup() {
    // Never destroyed: a signal may come while the process ends.
    static Wakeup* w = new Wakeup;
    return *w;
}

void onSignal(int signal) {
    // An alert holds the main thread: the loop would not see the flag before the box closes.
    if (modalAlertOpen())
        _exit(128 + signal);
    lang::EndRequest::set();
    wakeup().wake();
}

// SIGINT, SIGTERM and SIGHUP (a closed terminal or session) end the loop through its own wake-up:
// a signal caught by another thread would not interrupt the main thread's wait. Caught until the
// process ends: more signals during the end's saving and teardown change nothing.
void catchSignals() {
    // Made first: a handler must not construct it.
    wakeup();
    struct sigaction action = {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

Dispatcher& dispatcher() {
    static Dispatcher d(wakeLoop);
    return d;
}

void handleWindowEvent(const SDL_WindowEvent& w, const Hooks& hooks, ActivationFilter& activation) {
    switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
        requestTerminate();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        const bool active = w.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        if (activation.pass(active) && hooks.activate)
            hooks.activate(active);
        break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        refreshDrawableSize();
        Event e;
        e.type = Event::RESIZE;
        drawableSize(&e.x, &e.y);
        if (hooks.input)
            hooks.input(e);
        break;
    }
    default:
        break;
    }
}

void handleEvent(const SDL_Event& in, const Hooks& hooks, ActivationFilter& activation) {
    if (in.type == SDL_QUIT) {
        requestTerminate();
        return;
    }
    if (in.type == SDL_WINDOWEVENT) {
        handleWindowEvent(in.window, hooks, activation);
        return;
    }
    if (in.type == SDL_MOUSEMOTION) {
        notePointer(in.motion.x, in.motion.y);
        updateCursor(in.motion.x, in.motion.y);
    } else if (in.type == SDL_MOUSEBUTTONDOWN || in.type == SDL_MOUSEBUTTONUP) {
        notePointer(in.button.x, in.button.y);
        // Without a window manager nobody gives back the focus another window took: a click does,
        // and the focus it brings makes the window active again.
        if (in.type == SDL_MOUSEBUTTONDOWN && activation.inactive() && !displayHasWindowManager())
            focusWindow();
    }
    Event e;
    if (translateInput(in, &e) && hooks.input)
        hooks.input(e);
}

} // namespace

void wakeLoop() {
    wakeup().wake();
}

void catchEndSignals() {
    static std::once_flag caught;
    std::call_once(caught, catchSignals);
}

int run(const Hooks& hooks) {
    catchEndSignals();
    startVideo();
    s_terminateRequested = false;
    s_status = 0;
    Dispatcher& d = dispatcher();
    d.open();
    Dispatcher::Scope scope(&d);
    // Also when a hook throws: no frame outlives the window, no call waits for ever.
    struct Teardown {
        Dispatcher& d;
        ~Teardown() {
            d.close();
            stopFrameDriver();
            closeWindow();
            stopVideo();
        }
    } teardown{d};

    if (hooks.launch)
        hooks.launch();
    ActivationFilter activation;
    while (!s_terminateRequested) {
        SDL_Event e;
        if (SDL_PollEvent(&e))
            handleEvent(e, hooks, activation);
        // Handling an event may read the next ones off the socket (taking the focus does): they
        // wait in Xlib's queue, and the next poll takes them.
        else if (!displayHasQueuedEvents())
            wakeup().wait(displaySocket());
        // A signal, or the display gone.
        if (lang::EndRequest::isSet())
            requestTerminate();
        d.runQueued();
    }
    if (hooks.terminate)
        hooks.terminate();
    return s_status;
}

void requestTerminate(int status) {
    if (s_terminateRequested.exchange(true))
        return;
    s_status = status;
    wakeLoop();
}

} // namespace sys
