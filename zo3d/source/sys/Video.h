#ifndef SYS_VIDEO_H
#define SYS_VIDEO_H

#include <lang/Exception.h>

#include <SDL.h>

namespace sys {

/** The failure of a window or context creation, for SDL's reason. */
lang::Exception noPixelFormatError(const char* reason);
/** The window an alert is shown over: the open window while it covers the screen, else null (the screen). */
SDL_Window* alertOwner();
/** Rereads the drawable size after a size change; main thread. */
void refreshDrawableSize();
/** Gives the window the keyboard focus, as a window manager does for a click; main thread. */
void focusWindow();
/** Records the pointer position of a mouse event; main thread. */
void notePointer(int x, int y);
/** Shows the arrow where the resize handle is drawn and nothing elsewhere; main thread. */
void updateCursor(int x, int y);
/** Makes the main loop look at its display and its queue again; any thread. */
void wakeLoop();
/** Stops the frame driver if it was made. */
void stopFrameDriver();
/** Shuts the video down; the window is closed. */
void stopVideo();

} // namespace sys

#endif
