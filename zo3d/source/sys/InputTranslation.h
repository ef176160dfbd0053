#ifndef SYS_INPUTTRANSLATION_H
#define SYS_INPUTTRANSLATION_H

#include <sys/Event.h>

#include <SDL.h>

namespace sys {

/** The application key code of a key; false: the key delivers no event. */
bool keyCodeOf(SDL_Keycode key, int* code);

/** The layer's event for an SDL input event; false when it delivers none. */
bool translateInput(const SDL_Event& in, Event* out);

/** Whether the arrow shows at window position (x, y): windowed mode, bottom-right 15x15 only. */
bool showsArrowAt(int x, int y, int width, int height, bool fullScreen);

/** Lets through activation changes that alter the state, starting with becoming active. */
class ActivationFilter {
public:
    bool pass(bool active);
    /** Whether the last change let through made the window inactive. */
    bool inactive() const { return m_last == 0; }

private:
    int m_last = -1;
};

} // namespace sys

#endif
