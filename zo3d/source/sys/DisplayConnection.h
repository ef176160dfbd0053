#ifndef SYS_DISPLAYCONNECTION_H
#define SYS_DISPLAYCONNECTION_H

#include <SDL.h>

namespace sys {

/**
 * Takes the X connection of window (null: none) for the functions below; main thread. Its
 * loss from then on, met by any thread, sets lang::EndRequest and wakes the main loop,
 * with a line on standard error; the connection's calls return at once from then on.
 */
void attachDisplay(SDL_Window* window);
/** Whether the connection attached last is lost. */
bool displayLost();
/** The attached connection's socket, or -1 (also once it is lost). */
int displaySocket();
/** Whether a window manager runs on the attached display (true without a connection); main thread. */
bool displayHasWindowManager();
/**
 * Whether the attached connection holds events already read off its socket.
 * Any thread: a thread that talked to the X server may have read them, and
 * then the main loop sleeping on the socket does not see them.
 */
bool displayHasQueuedEvents();

} // namespace sys

#endif
