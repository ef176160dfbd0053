// Every public header of the layer compiles without SDL's include paths (the
// check is that this file builds; SysSdlConfinement checks every other source).
#include <sys/Desktop.h>
#include <sys/Event.h>
#include <sys/FrameDriver.h>
#include <sys/MainLoop.h>
#include <sys/MessageBox.h>
#include <sys/OpenableUrl.h>
#include <sys/Window.h>

#ifdef SDL_h_
#error "a public sys header pulled in SDL"
#endif
