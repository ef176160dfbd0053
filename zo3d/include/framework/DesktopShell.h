#ifndef FRAMEWORK_DESKTOPSHELL_H
#define FRAMEWORK_DESKTOPSHELL_H

namespace framework {

/**
 * Runs the game on the desktop: its window, the renderer, the game's
 * configure and init hooks, frames and teardown. The whole of a main.
 * @return The exit status: 0, or 1 after a failure.
 */
int runDesktopShell(int argc, char** argv);

} // namespace framework

#endif
