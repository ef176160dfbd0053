#include <sys/MainLoop.h>

#include "Dispatcher.h"
#include "InputTranslation.h"
#include "Video.h"

#include <sys/Window.h>

#include <atomic>

namespace sys {

namespace {

std::atomic<bool> s_terminateRequested{false};
std::atomic<int> s_status{0};
std::atomic<bool> s_wakePending{false};
std::atomic<Uint32> s_wakeEvent{0};

// One SDL event wakes the loop however many calls are queued, so a full SDL
// queue loses none of them: the loop then has events and drains the calls after each.
void wakeLoop() {
    if (s_wakePending.exchange(true))
        return;
    SDL_Event e = {};
    e.type = s_wakeEvent;
    if (SDL_PushEvent(&e) != 1)
        s_wakePending = false;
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
    }
    Event e;
    if (translateInput(in, &e) && hooks.input)
        hooks.input(e);
}

} // namespace

int run(const Hooks& hooks) {
    startVideo();
    if (s_wakeEvent == 0)
        s_wakeEvent = SDL_RegisterEvents(1);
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
        if (SDL_WaitEvent(&e))
            handleEvent(e, hooks, activation);
        s_wakePending = false;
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
