// Translation of SDL input into the layer's events: pure functions, no display.
#include "../source/sys/InputTranslation.h"

#include <gtest/gtest.h>

namespace {

// A code of -1 means keyCodeOf returns false. A code of 0 means the key is delivered with code 0.
// Letters follow the alphabet (a = 1, m = 13, z = 26), and the keypad digits share the same codes
// as the top-row digits.
TEST(SysInput, KeyTable) {
    struct Case {
        SDL_Keycode key;
        int code;  // -1: no event
    };
    const Case cases[] = {
        {SDLK_a, 1}, {SDLK_m, 13}, {SDLK_z, 26},
        {SDLK_0, 60}, {SDLK_9, 69}, {SDLK_KP_0, 60}, {SDLK_KP_1, 61}, {SDLK_KP_9, 69},
        {SDLK_ESCAPE, 40}, {SDLK_SPACE, 37}, {SDLK_UP, 55}, {SDLK_DOWN, 56}, {SDLK_LEFT, 53}, {SDLK_RIGHT, 54},
        {SDLK_F1, 41}, {SDLK_F12, 52},
        {SDLK_INSERT, 31}, {SDLK_DELETE, 32}, {SDLK_HOME, 29}, {SDLK_END, 30},
        {SDLK_PAGEUP, 28}, {SDLK_PAGEDOWN, 27}, {SDLK_PAUSE, 39},
        {SDLK_LSHIFT, -1}, {SDLK_RSHIFT, -1}, {SDLK_LCTRL, -1}, {SDLK_RCTRL, -1}, {SDLK_LALT, -1}, {SDLK_RALT, -1},
        {SDLK_LGUI, -1}, {SDLK_RGUI, -1}, {SDLK_CAPSLOCK, -1}, {SDLK_MODE, -1},
        {SDLK_VOLUMEUP, -1}, {SDLK_VOLUMEDOWN, -1}, {SDLK_MUTE, -1}, {SDLK_AUDIOPLAY, -1}, {SDLK_AUDIONEXT, -1},
        {SDLK_UNKNOWN, -1},
        {SDLK_RETURN, 0}, {SDLK_TAB, 0}, {SDLK_BACKSPACE, 0}, {SDLK_KP_ENTER, 0}, {SDLK_KP_PLUS, 0},
        {SDLK_COMMA, 0}, {SDLK_F13, 0}, {0xE9 /* e acute */, 0},
    };
    for (const Case& c : cases) {
        int code = -1;
        const bool delivered = sys::keyCodeOf(c.key, &code);
        // SDL_GetKeyName is used only to label failures; the value is checked solely when the key
        // is delivered.
        EXPECT_EQ(c.code >= 0, delivered) << SDL_GetKeyName(c.key);
        if (delivered) {
            EXPECT_EQ(c.code, code) << SDL_GetKeyName(c.key);
        }
    }
}

// Starts from a zero-filled event, so every field other than type, sym, mod and repeat is zero.
SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint16 mod, Uint8 repeat) {
    SDL_Event e = {};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

// Holding shift does not change a letter's code: a with left shift still gives 1. The repeat flag
// is copied from SDL's repeat field, key up keeps the same code (b gives 2), and a modifier
// pressed on its own yields no event.
TEST(SysInput, KeysIgnoreShiftAndFlagRepeats) {
    sys::Event out;
    ASSERT_TRUE(sys::translateInput(keyEvent(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT, 0), &out));
    EXPECT_EQ(sys::Event::KEY_DOWN, out.type);
    EXPECT_EQ(1, out.key);
    EXPECT_FALSE(out.repeat);
    ASSERT_TRUE(sys::translateInput(keyEvent(SDL_KEYDOWN, SDLK_b, 0, 1), &out));
    EXPECT_TRUE(out.repeat);
    ASSERT_TRUE(sys::translateInput(keyEvent(SDL_KEYUP, SDLK_b, 0, 0), &out));
    EXPECT_EQ(sys::Event::KEY_UP, out.type);
    EXPECT_EQ(2, out.key);
    EXPECT_FALSE(sys::translateInput(keyEvent(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT, 0), &out));
}

// Either Alt together with Return or keypad Enter becomes TOGGLE_FULL_SCREEN. Return without Alt,
// and Alt with another key, are still delivered, but as some other event. An auto-repeat of
// Alt+Return delivers nothing, so holding the keys toggles only once.
TEST(SysInput, AltReturnTogglesFullScreenOnce) {
    struct Case {
        Uint32 type;
        SDL_Keycode key;
        Uint16 mod;
        Uint8 repeat;
        bool toggles;
    };
    const Case cases[] = {
        {SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 0, true},
        {SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_RALT, 0, true},
        {SDL_KEYDOWN, SDLK_RETURN, 0, 0, false},
        {SDL_KEYDOWN, SDLK_a, KMOD_LALT, 0, false},
    };
    for (const Case& c : cases) {
        sys::Event out;
        ASSERT_TRUE(sys::translateInput(keyEvent(c.type, c.key, c.mod, c.repeat), &out));
        EXPECT_EQ(c.toggles, out.type == sys::Event::TOGGLE_FULL_SCREEN) << SDL_GetKeyName(c.key) << " " << c.mod;
    }
    sys::Event out;
    EXPECT_FALSE(sys::translateInput(keyEvent(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 1), &out)) << "repeat";
}

// The wheel value is taken from preciseY, and fractions are kept. It is negated when the direction
// is flipped, so 0.3 becomes -0.3. A purely horizontal scroll still produces a WHEEL event, with
// value 0.
TEST(SysInput, WheelStepsFollowPreciseYAndDirection) {
    struct Case {
        float preciseX, preciseY;
        Uint32 direction;
        float wheel;
    };
    const Case cases[] = {
        {0, 0.3f, SDL_MOUSEWHEEL_NORMAL, 0.3f},
        {0, -5.0f, SDL_MOUSEWHEEL_NORMAL, -5.0f},
        {0, 0.3f, SDL_MOUSEWHEEL_FLIPPED, -0.3f},
        {2.0f, 0, SDL_MOUSEWHEEL_NORMAL, 0},  // horizontal only
    };
    for (const Case& c : cases) {
        SDL_Event e = {};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.preciseX = c.preciseX;
        e.wheel.preciseY = c.preciseY;
        e.wheel.direction = c.direction;
        sys::Event out;
        ASSERT_TRUE(sys::translateInput(e, &out));
        EXPECT_EQ(sys::Event::WHEEL, out.type);
        EXPECT_FLOAT_EQ(c.wheel, out.wheel) << c.preciseY;
    }
}

// SDL's finger coordinates run from 0 to 1 starting at the top left. The layer keeps tx = x and
// sets ty = 1 - y; for example, y = 0.25 gives 0.75 and y = 0 gives 1.
TEST(SysInput, TouchesAreNormalisedFromTheBottomLeft) {
    struct Case {
        Uint32 type;
        float x, y;
        sys::Event::Type expected;
        float tx, ty;
    };
    const Case cases[] = {
        {SDL_FINGERDOWN, 0, 0, sys::Event::TOUCH_DOWN, 0, 1},
        {SDL_FINGERMOTION, 0.5f, 0.5f, sys::Event::TOUCH_MOVE, 0.5f, 0.5f},
        {SDL_FINGERUP, 1, 0.25f, sys::Event::TOUCH_UP, 1, 0.75f},
    };
    for (const Case& c : cases) {
        SDL_Event e = {};
        e.type = c.type;
        // This identifier needs more than 32 bits, so the check catches a finger id that gets
        // truncated on the way through.
        e.tfinger.fingerId = 0x123456789ALL;
        e.tfinger.x = c.x;
        e.tfinger.y = c.y;
        sys::Event out;
        ASSERT_TRUE(sys::translateInput(e, &out));
        EXPECT_EQ(c.expected, out.type);
        EXPECT_EQ(0x123456789ALL, out.finger);
        EXPECT_FLOAT_EQ(c.tx, out.tx);
        EXPECT_FLOAT_EQ(c.ty, out.ty);
    }
}

// Left-button presses and releases are delivered, and presses or releases of any other button are
// dropped. Motion is delivered with no button held or whenever left is among the held buttons. It
// is dropped only when right is held without left.
TEST(SysInput, OnlyTheLeftButtonClicksAndDrags) {
    struct Case {
        Uint32 type;
        Uint8 button;
        Uint32 state;
        bool delivered;
    };
    const Case cases[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, true},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, true},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 0, false},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 0, false},
        {SDL_MOUSEMOTION, 0, 0, true},
        {SDL_MOUSEMOTION, 0, SDL_BUTTON_LMASK, true},
        {SDL_MOUSEMOTION, 0, SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, true},
        {SDL_MOUSEMOTION, 0, SDL_BUTTON_RMASK, false},
    };
    for (const Case& c : cases) {
        SDL_Event e = {};
        e.type = c.type;
        if (c.type == SDL_MOUSEMOTION) {
            // The fields are filled in order: type, timestamp, window, device, button state, x =
            // 30, y = 40, xrel = 3, yrel = -2.
            e.motion = {SDL_MOUSEMOTION, 0, 0, 0, c.state, 30, 40, 3, -2};
        } else {
            e.button.type = c.type;
            e.button.button = c.button;
            e.button.x = 30;
            e.button.y = 40;
        }
        sys::Event out;
        EXPECT_EQ(c.delivered, sys::translateInput(e, &out)) << c.type << " " << int(c.button) << " " << c.state;
        if (!c.delivered)
            continue;
        EXPECT_EQ(30, out.x);
        EXPECT_EQ(40, out.y);
        // Button events report dx and dy as 0, while motion events carry SDL's relative movement.
        EXPECT_EQ(c.type == SDL_MOUSEMOTION ? 3 : 0, out.dx);
        EXPECT_EQ(c.type == SDL_MOUSEMOTION ? -2 : 0, out.dy);
    }
}

// In an 800x600 window, the arrow shows only where x >= 785 and y >= 585, a 15-pixel square at the
// bottom right. 784 and 584 fall just outside it, and in full screen the arrow never shows.
TEST(SysInput, ArrowOnlyOverTheWindowedResizeHandle) {
    struct Case {
        int x, y;
        bool fullScreen, arrow;
    };
    const Case cases[] = {
        {785, 585, false, true}, {799, 599, false, true}, {784, 590, false, false},
        {790, 584, false, false}, {400, 300, false, false}, {790, 590, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.arrow, sys::showsArrowAt(c.x, c.y, 800, 600, c.fullScreen)) << c.x << "," << c.y;
}

// pass returns true only when its argument differs from the previous one, and the previous value
// counts as false at the start. Traced through the steps: the first false is dropped, true passes,
// the repeated true is dropped, false passes, the second false is dropped, and true passes.
TEST(SysInput, ActivationStartsActiveAndNeverRepeats) {
    sys::ActivationFilter filter;
    const bool steps[] = {false, true, true, false, false, true};
    const bool passes[] = {false, true, false, true, false, true};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(passes[i], filter.pass(steps[i])) << i;
}

} // namespace
