#ifndef SYS_EVENT_H
#define SYS_EVENT_H

#include <cstdint>

namespace sys {

/** One input event of the window, in window pixels with the origin at the top left. */
struct Event {
    enum Type {
        KEY_DOWN,
        KEY_UP,
        MOUSE_DOWN,   ///< left button; x, y
        MOUSE_UP,     ///< left button; x, y
        MOUSE_MOVE,   ///< x, y and the relative motion dx, dy (y grows downward)
        WHEEL,        ///< wheel: vertical steps, positive away from the user
        TOUCH_DOWN,   ///< finger, tx, ty
        TOUCH_MOVE,
        TOUCH_UP,
        RESIZE,       ///< x, y: the new drawable size
        TOGGLE_FULL_SCREEN  ///< Alt+Return pressed (no key event of its own)
    };

    Type type = KEY_DOWN;
    /** Application key code (letters 1..26, digits 60..69, ...), 0 for a key without one. */
    int key = 0;
    /** A key down sent by auto-repeat. */
    bool repeat = false;
    int x = 0;
    int y = 0;
    int dx = 0;
    int dy = 0;
    float wheel = 0;
    int64_t finger = 0;
    /** Touch position normalised to 0..1 with the origin at the bottom left. */
    float tx = 0;
    float ty = 0;
};

} // namespace sys

#endif
