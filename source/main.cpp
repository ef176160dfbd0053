// The game: the desktop shell runs it through the game application's hooks.
#include <framework/DesktopShell.h>

int main(int argc, char** argv) { return framework::runDesktopShell(argc, argv); }
