/*
 * Turns SDL events into the engine's Event values and drops what the application should not see.
 * Keys pass a filter for modifiers and media keys, then map to the engine's codes; Alt with Enter
 * becomes a full-screen toggle instead. Only the left button, left-button or buttonless motion,
 * the wheel and touch get through, and touch y is flipped to grow upward. Two helpers decide where
 * the resize arrow shows and which focus changes to report.
 */
#include "InputTranslation.h"

namespace sys {

namespace {

// Keys the application never hears of: modifiers, and keys the desktop keeps.
bool isSilentKey(SDL_Keycode key) {
    switch (key) {
    // SDLK_UNKNOWN is silent too, so keys SDL cannot name never reach the application.
    case SDLK_UNKNOWN:
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL:
    case SDLK_LALT: case SDLK_RALT: case SDLK_LGUI: case SDLK_RGUI:
    case SDLK_CAPSLOCK: case SDLK_MODE:
    case SDLK_VOLUMEUP: case SDLK_VOLUMEDOWN: case SDLK_MUTE: case SDLK_AUDIOMUTE:
    case SDLK_AUDIONEXT: case SDLK_AUDIOPREV: case SDLK_AUDIOSTOP: case SDLK_AUDIOPLAY:
    case SDLK_AUDIOREWIND: case SDLK_AUDIOFASTFORWARD: case SDLK_MEDIASELECT:
        return true;
    default:
        return false;
    }
}

// Keys not listed give 0, and keypad 0 shares the code of the digit 0.
int namedKeyCode(SDL_Keycode key) {
    switch (key) {
    case SDLK_ESCAPE: return 40;
    case SDLK_SPACE: return 37;
    case SDLK_UP: return 55;
    case SDLK_DOWN: return 56;
    case SDLK_LEFT: return 53;
    case SDLK_RIGHT: return 54;
    case SDLK_INSERT: return 31;
    case SDLK_DELETE: return 32;
    case SDLK_HOME: return 29;
    case SDLK_END: return 30;
    case SDLK_PAGEUP: return 28;
    case SDLK_PAGEDOWN: return 27;
    case SDLK_PAUSE: return 39;
    case SDLK_KP_0: return 60;
    default: break;
    }
    // Letters count from 1: SDLK_c gives 1 + 2 = 3.
    if (key >= SDLK_a && key <= SDLK_z)
        return 1 + (key - SDLK_a);
    // Digits start at 60, like the keypad digits: SDLK_7 and SDLK_KP_7 both give 67.
    if (key >= SDLK_0 && key <= SDLK_9)
        return 60 + (key - SDLK_0);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return 61 + (key - SDLK_KP_1);
    // F1 to F12 give 41 to 52.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return 41 + (key - SDLK_F1);
    return 0;
}

} // namespace

// Silent keys return false and leave *code untouched. Every other key is reported, with code 0
// when it has no mapping.
bool keyCodeOf(SDL_Keycode key, int* code) {
    if (isSilentKey(key))
        return false;
    *code = namedKeyCode(key);
    return true;
}

bool translateInput(const SDL_Event& in, Event* out) {
    Event e;
    switch (in.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // Alt with either Enter on key-down toggles full screen instead of being a key. The
        // matching key-up is still reported, as an ordinary release with code 0.
        if (in.type == SDL_KEYDOWN && (in.key.keysym.sym == SDLK_RETURN || in.key.keysym.sym == SDLK_KP_ENTER) &&
            (in.key.keysym.mod & KMOD_ALT)) {
            // Auto-repeat is dropped, so holding the keys toggles only once.
            if (in.key.repeat)
                return false;
            e.type = Event::TOGGLE_FULL_SCREEN;
            break;
        }
        if (!keyCodeOf(in.key.keysym.sym, &e.key))
            return false;
        e.type = in.type == SDL_KEYDOWN ? Event::KEY_DOWN : Event::KEY_UP;
        e.repeat = in.key.repeat != 0;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Middle, right and other buttons are dropped entirely.
        if (in.button.button != SDL_BUTTON_LEFT)
            return false;
        e.type = in.type == SDL_MOUSEBUTTONDOWN ? Event::MOUSE_DOWN : Event::MOUSE_UP;
        e.x = in.button.x;
        e.y = in.button.y;
        break;
    case SDL_MOUSEMOTION:
        // Only left-button drags count; motion under another button is dropped.
        if (in.motion.state != 0 && !(in.motion.state & SDL_BUTTON_LMASK))
            return false;
        e.type = Event::MOUSE_MOVE;
        e.x = in.motion.x;
        e.y = in.motion.y;
        e.dx = in.motion.xrel;
        e.dy = in.motion.yrel;
        break;
    case SDL_MOUSEWHEEL:
        e.type = Event::WHEEL;
        // Flipped wheels are negated so the sign means the same either way; preciseY keeps
        // fractional scrolls.
        e.wheel = in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -in.wheel.preciseY : in.wheel.preciseY;
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        // SDL_FINGERMOTION is the one case left, so it gives TOUCH_MOVE.
        e.type = in.type == SDL_FINGERDOWN ? Event::TOUCH_DOWN : in.type == SDL_FINGERUP ? Event::TOUCH_UP : Event::TOUCH_MOVE;
        e.finger = in.tfinger.fingerId;
        e.tx = in.tfinger.x;
        // SDL's touch y grows downward from 0 at the top, and 1 - y puts 0 at the bottom: 0.25
        // becomes 0.75.
        e.ty = 1.0f - in.tfinger.y;
        break;
    default:
        return false;
    }
    *out = e;
    return true;
}

bool showsArrowAt(int x, int y, int width, int height, bool fullScreen) {
    // The arrow shows in the bottom-right 15 by 15 pixel square, never in full screen; with width
    // 800, x from 785 to 799 qualifies.
    return !fullScreen && x >= width - 15 && x < width && y >= height - 15 && y < height;
}

bool ActivationFilter::pass(bool active) {
    const int state = active ? 1 : 0;
    // A repeat of the last reported state is dropped. While m_last is negative an inactive state
    // is dropped too, so the first state passed is an activation.
    if (state == m_last || (m_last < 0 && !active))
        return false;
    m_last = state;
    return true;
}

} // namespace sys
