/*
 * Bridges window events and the frame driver to the game. The main thread turns sys events into
 * MyEvent records appended under m_inputLock. Each frame, on the driver's thread, swaps that queue
 * out, replays it into the App and then calls the controller's update. Frames take the update lock
 * and then the context lock, and run game code through the controller's guard. startAnimation
 * seeds the pointer position, syncs the context size, activates the app and starts the driver;
 * stopAnimation stops the driver before deactivating.
 */
#include <framework/OpenGLView.h>

#include <framework/App.h>
#include <framework/OSInterface.h>
#include <framework/WindowSystem.h>
#include <lang/MutexLock.h>
#include <sys/MainLoop.h>

namespace framework {

namespace {

constexpr int KEY_DOWN_ARROW = App::KEY_DOWN;

// Holds the update lock; the main thread services callOnMain while it waits,
// so a frame waiting for the main thread cannot deadlock it.
class UpdateLock {
public:
    explicit UpdateLock(lang::Mutex& m) : m_mutex(m) {
        if (sys::isMainThread())
            sys::lockServicing(m_mutex);
        else
            m_mutex.lock();
    }
    ~UpdateLock() { m_mutex.unlock(); }
    UpdateLock(const UpdateLock&) = delete;
    UpdateLock& operator=(const UpdateLock&) = delete;

private:
    lang::Mutex& m_mutex;
};

// Only the direction survives: any positive delta is one step, anything else minus one; queue
// passes no zero delta here.
int wheelStep(float delta) {
    return delta > 0 ? 1 : -1;
}

} // namespace

OpenGLView::OpenGLView(WindowSystem& windowSystem, Controller& controller, OSInterface& os)
    : m_ws(windowSystem), m_controller(controller), m_os(os) {}

void OpenGLView::append(const MyEvent& e) {
    std::lock_guard<std::mutex> lock(m_inputLock);
    m_eventQueue.push_back(e);
}

void OpenGLView::queue(const sys::Event& e) {
    switch (e.type) {
    case sys::Event::KEY_DOWN:  // auto-repeats too: replay drops the keys already down
        append({MyEvent::KEY_DOWN, 0, 0, e.key, 0});
        break;
    case sys::Event::KEY_UP:
        append({MyEvent::KEY_UP, 0, 0, e.key, 0});
        break;
    case sys::Event::MOUSE_DOWN:
    case sys::Event::MOUSE_UP:
    case sys::Event::MOUSE_MOVE: {
        const int type = e.type == sys::Event::MOUSE_DOWN ? MyEvent::MOUSE_DOWN
                         : e.type == sys::Event::MOUSE_UP ? MyEvent::MOUSE_UP
                                                          : MyEvent::MOUSE_MOVE;
        // A captured mouse reports motion only; its buttons carry none.
        if (m_os.isMouseCaptured())
            append({type, e.dx, e.dy, 0, 0});
        else
            append({type, e.x, e.y, 0, 0});
        break;
    }
    case sys::Event::WHEEL:
        if (e.wheel != 0)
            append({MyEvent::WHEEL, 0, wheelStep(e.wheel), 0, 0});
        break;
    case sys::Event::TOUCH_DOWN:
    case sys::Event::TOUCH_MOVE:
    case sys::Event::TOUCH_UP: {
        const int type = e.type == sys::Event::TOUCH_DOWN ? MyEvent::TOUCH_BEGAN
                         : e.type == sys::Event::TOUCH_MOVE ? MyEvent::TOUCH_MOVED
                                                            : MyEvent::TOUCH_ENDED;
        int width = 0, height = 0;
        m_ws.drawableSize(&width, &height);
        const int x = static_cast<int>(e.tx * width);
        // Normalised touch positions become drawable pixels with y counted from the bottom: at
        // height 600, ty 0.25 gives 150, then 450.
        const int y = static_cast<int>(height - static_cast<float>(static_cast<int>(e.ty * height)));
        // The finger id goes through uint32_t, so its bits are kept in the int touch field.
        append({type, x, y, 0, static_cast<int>(static_cast<uint32_t>(e.finger))});
        break;
    }
    case sys::Event::RESIZE:
    case sys::Event::TOGGLE_FULL_SCREEN:
        break;
    }
}

// Counts both buffers, since they trade places each frame and each keeps what it grew to.
size_t OpenGLView::queueCapacity() const {
    std::lock_guard<std::mutex> lock(m_inputLock);
    return m_eventQueue.capacity() + m_replaying.capacity();
}

void OpenGLView::delegateEvents() {
    if (!App::get())
        return;
    {
        // Swapped out, so the game never runs under the input lock: a call it
        // makes that waits for the main thread cannot meet a main thread
        // waiting to append. Both buffers keep their capacity.
        std::lock_guard<std::mutex> lock(m_inputLock);
        m_replaying.swap(m_eventQueue);
    }
    // m_replaying is used only here, on the frame thread, so it needs no lock.
    for (const MyEvent& e : m_replaying)
        replay(e);
    m_replaying.clear();
}

void OpenGLView::replay(const MyEvent& e) {
    App* app = App::get();
    int x = e.x, y = e.y;
    // Mouse and touch positions are mapped to screen coordinates; the wheel event's y holds its
    // step, so it is left as is.
    if (e.type >= MyEvent::MOUSE_DOWN && e.type != MyEvent::WHEEL && m_context)
        m_context->transformPointToScreen(x, y);
    switch (e.type) {
    case MyEvent::KEY_DOWN:
    case MyEvent::KEY_UP: {
        // Down arrow events are dropped before they touch key state.
        if (e.key == KEY_DOWN_ARROW)
            return;
        const App::KeyType key = static_cast<App::KeyType>(e.key);
        const bool down = e.type == MyEvent::KEY_DOWN;
        // keyDown and keyUp fire only on a change, so auto-repeated downs are swallowed; the state
        // is stored after the call, so the game still sees the old state during it.
        if (down && !app->isKeyDown(key))
            app->keyDown(key);
        else if (!down && app->isKeyDown(key))
            app->keyUp(key);
        app->setKeyDown(key, down);
        break;
    }
    case MyEvent::MOUSE_DOWN:
        // Every button press counts as the left button, reported after the pointer moves to where
        // it happened.
        app->mouseMove(x, y);
        if (!app->isKeyDown(App::KEY_LBUTTON)) {
            app->keyDown(App::KEY_LBUTTON);
            app->setKeyDown(App::KEY_LBUTTON, true);
        }
        break;
    case MyEvent::MOUSE_UP:
        app->mouseMove(x, y);
        if (app->isKeyDown(App::KEY_LBUTTON)) {
            app->keyUp(App::KEY_LBUTTON);
            app->setKeyDown(App::KEY_LBUTTON, false);
        }
        break;
    case MyEvent::MOUSE_MOVE:
        app->mouseMove(x, y);
        break;
    case MyEvent::WHEEL:
        app->mouseWheel(e.y);
        break;
    case MyEvent::TOUCH_BEGAN:
        app->touchBegan(TouchEvent{e.touch, x, y});
        break;
    case MyEvent::TOUCH_MOVED:
        app->touchMoved(TouchEvent{e.touch, x, y});
        break;
    case MyEvent::TOUCH_ENDED:
        app->touchEnded(TouchEvent{e.touch, x, y});
        break;
    default:
        break;
    }
}

void OpenGLView::frame() {
    // Update lock then context lock, the same order reshape uses.
    UpdateLock update(m_updateLock);
    WindowSystem::ContextLock context(m_ws);
    m_controller.guard([this] {
        delegateEvents();
        m_controller.update();
    });
}

// Frames that start after the window was resized while they were stopped get
// the new size first.
void OpenGLView::syncSize() {
    if (!m_context)
        return;
    int width = 0, height = 0;
    m_ws.drawableSize(&width, &height);
    WindowSystem::ContextLock context(m_ws);
    if (m_context->width() == width && m_context->height() == height)
        return;
    m_context->reset(width, height);
    App* app = App::get();
    m_controller.guard([app] { app->resolutionChanged(); });
}

void OpenGLView::startAnimation() {
    App* app = App::get();
    if (!app)
        return;
    if (!m_os.isMouseCaptured()) {
        int x = 0, y = 0;
        m_ws.pointerPosition(&x, &y);
        append({MyEvent::MOUSE_MOVE, x, y, 0, 0});
    }
    syncSize();
    // Frames start only if activation did not throw and the driver is idle, so a second call
    // starts no second driver.
    const bool activated = m_controller.guard([app] {
        app->activate(true);
        app->activateAudio(true);
    });
    sys::FrameDriver& driver = m_ws.frameDriver();
    if (activated && !driver.isRunning())
        driver.start([this] { frame(); });
}

void OpenGLView::stopAnimation() {
    // Stopped first, so no frame runs while the app is being deactivated.
    m_ws.frameDriver().stop();
    if (App* app = App::get()) {
        m_controller.guard([app] {
            app->activate(false);
            app->activateAudio(false);
        });
    }
}

bool OpenGLView::isAnimating() {
    return m_ws.frameDriver().isRunning();
}

void OpenGLView::reshape(int width, int height) {
    UpdateLock update(m_updateLock);
    WindowSystem::ContextLock context(m_ws);
    // Ignored while stopped; syncSize applies the size when frames start again.
    if (!m_context || !isAnimating())
        return;
    if (m_context->width() == width && m_context->height() == height)
        return;
    m_context->reset(width, height);
    if (App* app = App::get()) {
        gr::Context* ctx = m_context;
        m_controller.guard([app, ctx] {
            app->resolutionChanged();
            // Runs one update with a zero time step at the new size.
            app->update(0, ctx, 1);
        });
    }
}

} // namespace framework
