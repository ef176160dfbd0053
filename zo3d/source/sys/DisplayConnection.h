#ifndef SYS_DISPLAYCONNECTION_H
#define SYS_DISPLAYCONNECTION_H

#include <SDL.h>

namespace sys {

/**
 * Takes the X connection of window (null: none) for the functions below; main thread.
 *
 * Every X connection the process opens is watched from its opening on. Lost before any window
 * was attached, it ends the process at once with status 1 and a line on standard error; later,
 * met by any thread, its loss sets lang::EndRequest and wakes the main loop, with a line on
 * standard error, and the connection's calls return at once from then on. A forked helper
 * (an alert's) just ends.
 */
void attachDisplay(SDL_Window* window);
/** Whether a connection was lost once a window was attached. */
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
