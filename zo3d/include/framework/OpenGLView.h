#ifndef FRAMEWORK_OPENGLVIEW_H
#define FRAMEWORK_OPENGLVIEW_H

#include <gr/Context.h>
#include <lang/Mutex.h>
#include <sys/Event.h>

#include <functional>
#include <mutex>
#include <vector>

namespace framework {

class OSInterface;
class WindowSystem;

/**
 * The window's content: queues input on the main thread and replays it into
 * the application at the start of each frame on the frame thread, then lets
 * the controller run the game frame. Lock order: update lock, context lock,
 * input lock.
 */
class OpenGLView {
public:
    /** One queued input record; fields a type does not use are 0. */
    struct MyEvent {
        enum Type {
            KEY_DOWN,
            KEY_UP,
            MOUSE_DOWN,
            MOUSE_UP,
            MOUSE_MOVE,
            WHEEL,
            TOUCH_BEGAN,
            TOUCH_MOVED,
            TOUCH_ENDED
        };
        int type;
        int x;
        int y;
        int key;
        int touch;
    };

    /** The shell's side of a frame. */
    class Controller {
    public:
        /** One game frame; the view holds its locks. May throw. */
        virtual void update() = 0;
        /**
         * Runs a call into the game with the shell's error handling.
         * @return false when it failed (the program is then ending).
         */
        virtual bool guard(const std::function<void()>& call) = 0;

    protected:
        ~Controller() = default;
    };

    OpenGLView(WindowSystem& windowSystem, Controller& controller, OSInterface& os);

    void setContext(gr::Context* context) { m_context = context; }
    gr::Context* context() const { return m_context; }

    /** Queues a layer input event (main thread; resizes go to reshape). */
    void queue(const sys::Event& e);
    /** Replays and empties the queue into the application (frame thread, inside frame()). */
    void delegateEvents();
    /** The frame driver's callback: locks, replay, the controller's update. */
    void frame();

    /** Activates the application and starts frames; nothing without an application. */
    void startAnimation();
    /** Stops frames (waiting for one in progress), then deactivates the application. */
    void stopAnimation();
    bool isAnimating();

    /** The drawable became width x height (main thread): resets a running context to it and draws once. */
    void reshape(int width, int height);

    /** Serialises frames with the main thread's work on the context. */
    lang::Mutex& updateLock() { return m_updateLock; }
    /** Capacity of the queue's two buffers, for tests of steady-state allocation. */
    size_t queueCapacity() const;

private:
    WindowSystem& m_ws;
    Controller& m_controller;
    OSInterface& m_os;
    gr::Context* m_context = nullptr;
    mutable std::mutex m_inputLock;
    std::vector<MyEvent> m_eventQueue;  // guarded by m_inputLock
    std::vector<MyEvent> m_replaying;   // frame thread
    lang::Mutex m_updateLock;

    void append(const MyEvent& e);
    void replay(const MyEvent& e);
    void syncSize();

    OpenGLView(const OpenGLView&) = delete;
    OpenGLView& operator=(const OpenGLView&) = delete;
};

} // namespace framework

#endif
