#ifndef SYS_WINDOW_H
#define SYS_WINDOW_H

#include <lang/String.h>
#include <sys/FrameDriver.h>

namespace sys {

/** Buffers of the window's OpenGL context beyond 8-bit red, green and blue. */
struct GLAttributes {
    int depthBits = 0;
    int stencilBits = 0;
    bool debug = false;
};

/** A window rectangle in screen pixels. */
struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/**
 * Starts the video once per process (run does it too); safe to call again.
 * @exception lang::Exception when no display can be opened.
 */
void startVideo();

/** Size of the desktop mode of the window's display (display 0 before a window exists). */
void screenSize(int* width, int* height);

/**
 * The part of the window's display (display 0 before a window exists) that
 * windows may take: what the window manager leaves free of panels, else the
 * whole display; all zero before the video starts.
 */
void usableArea(WindowRect* area);

/**
 * Opens the program's one window, hidden and resizable, with a double-buffered
 * compatibility OpenGL context; the context is current on no thread.
 * @exception lang::Exception "No OpenGL pixel format: {0}" when the window or context fails.
 */
void openWindow(const lang::String& title, const WindowRect& rect, const GLAttributes& attributes = GLAttributes());
/** Closes the window and its context; the frame driver must be stopped. */
void closeWindow();
bool hasWindow();

/** Shows the window and raises it; main thread, like every other window change. */
void showWindow();
void setMinimumSize(int width, int height);
/** New content size; the position stays. */
void setContentSize(int width, int height);
/** Desktop full screen on or off; off restores the previous size. @return success */
bool setFullScreen(bool on);
bool isFullScreen();
/** Whether a swap interval of 1 (frames tied to the refresh) took. */
bool hasSwapInterval();

/** The drawable size as of the last size change; any thread. */
void drawableSize(int* width, int* height);
/** The pointer's window position: asked of the display on the main thread, else as of the last event. */
void pointerPosition(int* x, int* y);

/**
 * Relative mouse mode on or off, carried out on the main thread; callable
 * from the frame thread. @return success
 */
bool setMouseCaptured(bool captured);

/**
 * Takes the recursive context lock; the first level makes the context current
 * on the calling thread. On the main thread the wait services callOnMain.
 */
void lockContext();
/** Releases one level; the last releases the context from the thread. */
void unlockContext();

/** lockContext for a scope. */
class ContextLock {
public:
    ContextLock() { lockContext(); }
    ~ContextLock() { unlockContext(); }
    ContextLock(const ContextLock&) = delete;
    ContextLock& operator=(const ContextLock&) = delete;
};

/**
 * Shows the finished frame: swaps the window whose context is current on the
 * calling thread, if any. The caller holds the context lock.
 */
void present() noexcept;

/** The frame driver paced by the window's display; stopped when run ends. */
FrameDriver& frameDriver();

} // namespace sys

#endif
