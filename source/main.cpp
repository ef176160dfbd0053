// The game: the desktop shell runs it through the game application's hooks.
#include <framework/DesktopShell.h>
#include <lang/Debug.h>
#include <sys/MainLoop.h>

int main(int argc, char** argv) {
    // A signal at any moment ends the game as at play, however many come.
    sys::catchEndSignals();
    // Players see on standard error what went wrong; the engine's notes stay quiet.
    lang::Debug::showWarnings(true);
    return framework::runDesktopShell(argc, argv);
}
