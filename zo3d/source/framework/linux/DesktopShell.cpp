// The one caller of the game's hooks: executables that never run the shell
// link without them.
#include <framework/DesktopShell.h>

#include <framework/AppDelegate.h>
#include <framework/SysWindowSystem.h>
#include <gr/gl/GL_Context.h>
#include <gr/gl1/GL1_createContext.h>
#include <lang/Exception.h>
#include <lang/System.h>
#include <sys/MessageBox.h>
#include <sys/Window.h>

#include <cstring>

namespace framework {

namespace {

lang::String programName(int argc, char** argv) {
    if (argc < 1 || !argv[0])
        return "";
    const char* slash = std::strrchr(argv[0], '/');
    return slash ? slash + 1 : argv[0];
}

} // namespace

int runDesktopShell(int argc, char** argv) {
    ShellHooks hooks;
    hooks.configure = &configure;
    hooks.init = &init;
    hooks.createGL2 = [](int width, int height, gr::Context::OrientationType orientation) {
        return gr::GL_createContext(width, height, orientation, &sys::present);
    };
    hooks.createGL1 = [](int width, int height, gr::Context::OrientationType orientation) {
        return gr::GL1_createContext(width, height, orientation, &sys::present);
    };
    hooks.clock = &lang::System::currentTimeMicros;
    hooks.programName = programName(argc, argv);
    SysWindowSystem windowSystem;
    AppDelegate delegate(windowSystem, hooks);
    try {
        const int status = sys::run(delegate.hooks());
        return status != 0 ? status : delegate.exitStatus();
    } catch (const lang::Exception& e) {
        // No video at all: the box falls back to a line on standard error.
        sys::messageBox("Error while initializing", e.getMessage().format(), 0);
        return 1;
    }
}

} // namespace framework
