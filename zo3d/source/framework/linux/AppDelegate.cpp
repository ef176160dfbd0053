/*
 * Runs the desktop game's life cycle on top of a WindowSystem, driven by sys::run through the
 * launch, activate, terminate and input callbacks from hooks(). Launch sizes and opens the window
 * and lets the game's configure hook fill m_config. It then resolves the resource and save
 * folders, creates a GL context through the first renderer that works and calls the game's init
 * hook. Any exception during launch shows a box and ends the run with status 1. Frames run on the
 * frame driver through OpenGLView, which calls back into update(). Game calls go through guard(),
 * whose fail() reports the first error once and ends the run from the main thread; m_ending, set
 * at termination, turns later failures into log lines only.
 */
#include <framework/AppDelegate.h>

#include <framework/SavedPathLimit.h>
#include <framework/WindowSystem.h>
#include <gr/GraphicsException.h>
#include <hgr/DefaultResourceManager.h>
#include <hgr/Globals.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/ResolvedFolder.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lang/Format.h>
#include <sys/Desktop.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace framework {

namespace {

constexpr int MIN_WIDTH = 800;
constexpr int MIN_HEIGHT = 600;

} // namespace

// Tries each renderer in the given order and returns the first context a hook creates; an empty
// list is first filled with GL2 then GL1. Each failure adds a paragraph to the message thrown when
// none works.
lang::Ptr<gr::Context> chooseRenderer(lang::Array<gr::Context::PlatformType>& renderers, int width, int height,
                                      gr::Context::OrientationType orientation, const ShellHooks& hooks) {
    if (renderers.size() == 0) {
        renderers.add(gr::Context::PLATFORM_GL2);
        renderers.add(gr::Context::PLATFORM_GL1);
    }
    lang::String reasons;
    for (gr::Context::PlatformType type : renderers) {
        try {
            const ContextFactory* factory = type == gr::Context::PLATFORM_GL2   ? &hooks.createGL2
                                            : type == gr::Context::PLATFORM_GL1 ? &hooks.createGL1
                                                                                : nullptr;
            // A type with no matching hook, or an empty hook, counts as a failure just like a hook
            // that throws.
            if (!factory || !*factory)
                throw gr::GraphicsException(lang::Format("Not supported"));
            return lang::Ptr<gr::Context>((*factory)(width, height, orientation));
        } catch (const lang::Throwable& e) {
            reasons += lang::Format("{0} renderer not supported! Reason:\n{1}\n\n", gr::Context::getDescription(type),
                                    e.getMessage().format())
                           .format();
        }
    }
    throw gr::GraphicsException(lang::Format("{0}", reasons));
}

float frameSeconds(int64_t elapsedMicros) {
    // Converts microseconds to seconds and clamps to 0..0.1 s: 250000 µs gives 0.25 s, which is
    // cut to 0.1, so a long stall advances the game by a tenth of a second, and a clock that steps
    // back gives 0.
    const float dt = static_cast<float>(elapsedMicros) * 0.000001f;
    return dt < 0.0f ? 0.0f : dt > 0.1f ? 0.1f : dt;
}

WindowPlacement placeWindow(const sys::WindowRect& usable) {
    WindowPlacement p;
    // The window takes 80% of the usable area, centred: a 1920x1080 area at (0,0) gives 1536x864
    // at (192,108).
    p.rect.width = static_cast<int>(0.8 * usable.width);
    p.rect.height = static_cast<int>(0.8 * usable.height);
    p.rect.x = usable.x + (usable.width - p.rect.width) / 2;
    p.rect.y = usable.y + (usable.height - p.rect.height) / 2;
    // The minimum is 800x600 unless the window itself is smaller: a 900x700 area gives a 720x560
    // window and that same minimum.
    p.minimumWidth = std::min(MIN_WIDTH, p.rect.width);
    p.minimumHeight = std::min(MIN_HEIGHT, p.rect.height);
    return p;
}

// Drops the last component, ignoring one trailing slash, and always keeps at least the first
// character: "/a/b" gives "/a", "/a/" and "/a" give "/", "a/b" gives "a". mkdirs and fileInTheWay
// stop once the result is one character long.
lang::String removeLastPathComponent(const lang::String& path) {
    int slash = path.lastIndexOf("/");
    if (slash >= 0 && slash == path.length() - 1)
        slash = slash > 0 ? path.lastIndexOf("/", slash - 1) : -1;
    lang::String head;
    head.assign(path, 0, static_cast<unsigned>(slash > 1 ? slash : 1));
    return head;
}

namespace {

// The nearest existing component of path, which mkdirs found to be no folder.
lang::String fileInTheWay(const lang::String& path) {
    lang::String p = path;
    // Stops at the first component stat can see, or at a one-character path.
    for (struct stat st; p.length() > 1 && stat(p.c_str(), &st) != 0; p = removeLastPathComponent(p)) {
    }
    return p;
}

// Why the game cannot save in folder, made here when missing; "" when it can. *root becomes the
// folder as the system resolves it, where the game's files are read and written.
lang::String unusableSaveFolder(const lang::String& folder, const lang::String& longestName, lang::String* root) {
    // Checked first: a folder the game cannot use is not made.
    const lang::String tooLong = savedPathTooLong(folder, longestName);
    if (tooLong.length() > 0)
        return tooLong;
    // Read-only, no permission, disk full, a file in the way, a link loop.
    const int made = mkdirs(folder);
    // Only a folder mkdirs made or found is resolved; an empty result then covers both a failed
    // mkdirs and a failed resolution.
    const lang::String resolved = made == 0 ? io::resolvedFolder(folder) : lang::String();
    if (resolved.length() == 0) {
        // Codes 1 and 2 from mkdirs mean a non-folder blocks the path, so the message names it;
        // any other failure reports errno as mkdirs or resolvedFolder left it.
        const lang::String cause = made == 1 || made == 2 ? "\"" + fileInTheWay(folder) + "\" is a file, not a folder"
                                                          : lang::String(std::strerror(errno));
        return lang::Format("Cannot create the folder for saved games \"{0}\": {1}. The game plays without saving.",
                            folder, cause)
            .format();
    }
    *root = resolved;
    // A link may lead to a longer path than the one given.
    return savedPathTooLong(resolved, longestName);
}

// The resource folder as the system resolves it: the data paths are joined and folded by text.
lang::String resourceRoot() {
    const lang::String given = sys::resourceFolder();
    const lang::String resolved = io::resolvedFolder(given);
    // Named here: otherwise the first file read from it (a shader) is blamed.
    if (resolved.length() == 0)
        throw lang::Exception(lang::Format("The resource folder {0} (ZO_RESOURCE_DIR) is missing", given));
    // Checked on the resolved path, the one files are actually read from.
    if (resolved.indexOf("\\") >= 0)
        throw lang::Exception(lang::Format(
            "The game cannot read its data from the resource folder {0}: a backslash in its path is read as a '/'",
            resolved));
    return resolved;
}

} // namespace

// Creates path and every missing parent, shallowest first. Returns 0 on success, 1 when stat
// reports ENOTDIR inside the path, 2 when the deepest existing component is not a folder, and 3 on
// any other stat or mkdir failure, with errno kept. With only "/x" present, "/x/y/z" collects
// "/x/y/z" then "/x/y" and makes them in reverse.
int mkdirs(const lang::String& path) {
    std::vector<lang::String> missing;
    for (lang::String p = path; p.length() > 1; p = removeLastPathComponent(p)) {
        struct stat st;
        // An existing folder ends the walk: everything above it exists too.
        if (stat(p.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode))
                break;
            lang::Debug::printf("mkdirs(): last component not a directory: %s\n", p.c_str());
            return 2;
        }
        if (errno == ENOTDIR) {
            lang::Debug::printf("mkdirs(): component not a directory: %s\n", p.c_str());
            return 1;
        }
        // A link loop, say: the cause is kept for the caller, not hidden by mkdir's "File exists".
        if (errno != ENOENT)
            return 3;
        lang::Debug::printf("mkdirs(): component not found in: %s\n", p.c_str());
        // Collected deepest first, so the reverse walk below makes parents before children.
        missing.push_back(p);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (mkdir(it->c_str(), 0755) != 0) {
            // Saved before Debug::printf, which may change errno.
            const int error = errno;
            lang::Debug::printf("mkdirs(): failed to create directory: %s\n", it->c_str());
            // The caller names the cause.
            errno = error;
            return 3;
        }
        lang::Debug::printf("mkdirs(): created directory: %s\n", it->c_str());
    }
    return 0;
}

// OpenGLView receives *m_os here, so m_os has to be declared before m_view in the class for it to
// be built first.
AppDelegate::AppDelegate(WindowSystem& windowSystem, const ShellHooks& hooks)
    : m_ws(windowSystem), m_hooks(hooks), m_os(new LinuxOSInterface(*this)),
      m_view(new OpenGLView(windowSystem, *this, *m_os)) {}

AppDelegate::~AppDelegate() = default;

// The lambdas capture this, so the delegate must outlive the sys::run call that uses them, as it
// does in runDesktopShell.
sys::Hooks AppDelegate::hooks() {
    sys::Hooks h;
    h.launch = [this] { applicationDidFinishLaunching(); };
    h.activate = [this](bool active) {
        if (active)
            applicationDidBecomeActive();
        else
            applicationWillResignActive();
    };
    h.terminate = [this] { applicationWillTerminate(); };
    h.input = [this](const sys::Event& e) { input(e); };
    return h;
}

// Keeps delegate and view on the same context; nullptr detaches both at termination.
void AppDelegate::setContext(gr::Context* context) {
    m_context = context;
    m_view->setContext(context);
}

bool AppDelegate::setMouseCaptured(bool captured) {
    return m_ws.setMouseCaptured(captured);
}

// Only lang::Exception carries a message for the box; either way m_failed then keeps startFrames
// from starting frames.
void AppDelegate::applicationDidFinishLaunching() {
    try {
        startUp();
    } catch (const lang::Exception& e) {
        const lang::String message = e.getMessage().format();
        lang::Debug::warning("Exception while initializing: %s\n", message.c_str());
        m_failed = true;
        m_ws.messageBox("Error while initializing", message, 0);
        m_ws.requestTerminate(1);
    } catch (...) {
        lang::Debug::warning("Unknown exception while initializing!\n");
        m_failed = true;
        m_ws.requestTerminate(1);
    }
}

void AppDelegate::startUp() {
    lang::Debug::printf("applicationDidFinishLaunching\n");
    sys::WindowRect usable;
    m_ws.usableArea(&usable);
    const WindowPlacement placement = placeWindow(usable);
    const int width = placement.rect.width;
    const int height = placement.rect.height;
    m_config.width = width;
    m_config.height = height;
    m_config.orientation = 0;
    // The game's hook may change any of these and fill in the name, renderer list, save folder
    // names and full-screen flag.
    m_hooks.configure(m_config, *m_os);

    // Opened once the hook has named the program, so the title can carry the name.
    m_ws.openWindow(m_config.name.length() > 0 ? m_config.name : m_hooks.programName, placement.rect);
    // Must follow configure, which supplies publisher, product and longestSavedName, and precede
    // init, so the game's first file access sees its roots.
    setDataRoots();
    m_os->captureMouse(m_config.captureMouse);

    // Held from the context's creation to the end of start-up.
    WindowSystem::ContextLock lock(m_ws);
    // Uses the placement size taken before configure, whatever the hook wrote into m_config.width
    // and height.
    setContext(chooseRenderer(m_config.renderer, width, height,
                              static_cast<gr::Context::OrientationType>(m_config.orientation), m_hooks));
    hgr::DefaultResourceManager::set(new hgr::DefaultResourceManager(m_context));
    int screenWidth = 0, screenHeight = 0;
    m_ws.screenSize(&screenWidth, &screenHeight);
    m_context->setNativeSize(screenWidth, screenHeight);
    m_hooks.init(m_os.get(), m_context);
    m_ws.setMinimumSize(placement.minimumWidth, placement.minimumHeight);
    // goFullScreen(false) starts no frames; they begin when applicationDidBecomeActive calls
    // startUpdate.
    if (m_config.fullscreen)
        goFullScreen(false);
    else
        goWindow(false);
}

// The resources become the OS default data path. The stream roots go to the per-product save
// folder under the user data folder when both publisher and product are named, and to the
// resources otherwise.
void AppDelegate::setDataRoots() {
    const lang::String resources = resourceRoot();
    m_os->setDefaultDataPath(resources.c_str());
    lang::String root = resources;
    if (m_config.publisher.length() > 0 && m_config.product.length() > 0) {
        const lang::String folder = sys::userDataFolder() + "/" + m_config.publisher + "/" + m_config.product;
        // If the folder proves unusable, root keeps this unresolved path and saving is turned off
        // through the OS interface.
        root = folder;
        const lang::String reason = unusableSaveFolder(folder, m_config.longestSavedName, &root);
        if (reason.length() > 0) {
            // The game plays on without saving, and says why once.
            lang::Debug::warning("%s\n", reason.c_str());
            m_ws.messageBox("Saving is off", reason, 0);
            m_os->setSavingOff(reason);
        }
    }
    io::AppDataInputStream::setRootPath(root);
    io::AppDataOutputStream::setRootPath(root);
}

void AppDelegate::update() {
    const int64_t now = m_hooks.clock();
    // The clock is read before the ready check, so time spent waiting for the context is not
    // charged to the first real step.
    const int64_t elapsed = now - m_oldtime;
    m_oldtime = now;
    if (!m_context->ready())
        return;
    const float dt = frameSeconds(elapsed);
    m_context->setTime(m_context->time() + dt);
    App* app = App::get();
    app->update(dt, m_context, 3);
    // A quit requested during this frame stops further frames and asks for termination with status
    // 0.
    if (app->quitRequested()) {
        m_ws.frameDriver().stop();
        m_ws.requestTerminate(0);
    }
}

// Runs a game call and returns false after handing any exception to fail(); startAnimation uses
// the result to decide whether to start the driver.
bool AppDelegate::guard(const std::function<void()>& call) {
    try {
        call();
        return true;
    } catch (...) {
        fail(std::current_exception());
        return false;
    }
}

// Rethrows to recover a lang::Exception message; any other exception is reported without one.
void AppDelegate::fail(std::exception_ptr error) {
    lang::String message;
    bool known = false;
    try {
        std::rethrow_exception(error);
    } catch (const lang::Exception& e) {
        message = e.getMessage().format();
        known = true;
    } catch (...) {
    }
    // One failure ends the run once: what fails while it ends (the same error again) goes unsaid.
    if (!m_ending && m_failed.exchange(true))
        return;
    if (known)
        lang::Debug::warning("Exception from game: %s\n", message.c_str());
    else
        lang::Debug::warning("Unknown exception from game!\n");
    // During teardown the rest still has to be released.
    if (m_ending)
        return;
    WindowSystem& ws = m_ws;
    // Captures a reference to the window system and a copy of the message, so it stays valid when
    // run later from the main loop.
    auto end = [&ws, known, message] {
        if (known)
            ws.messageBox("Error!", message, 0);
        ws.requestTerminate(1);
    };
    if (sys::isMainThread()) {
        end();
        return;
    }
    // On the frame thread: no further frame, and no waiting for the main thread while holding the locks.
    m_ws.frameDriver().stop();
    // If posting fails, the box and the terminate request run here on the frame thread.
    if (!sys::postToMain(end))
        end();
}

// A failed run or one that is ending never starts frames again.
void AppDelegate::startFrames() {
    if (!m_failed && !m_ending)
        m_view->startAnimation();
}

void AppDelegate::startUpdate() {
    lang::Debug::printf("startUpdate\n");
    // Resets the frame clock so the first frame after a pause does not measure the pause itself.
    m_oldtime = m_hooks.clock();
    startFrames();
}

void AppDelegate::stopUpdate() {
    lang::Debug::printf("stopUpdate\n");
    m_view->stopAnimation();
}

void AppDelegate::setResolution(int width, int height) {
    // Held across the OS interface's context reset and the game's resolutionChanged.
    WindowSystem::ContextLock lock(m_ws);
    guard([this, width, height] { m_os->setResolution(width, height); });
}

// Leaves full screen if needed, applies the content size only when both sides are positive, then
// resets the context to the drawable size.
void AppDelegate::goWindowed(int width, int height, bool start) {
    const bool wasFullScreen = m_fullScreen;
    const bool wasRunning = m_view->isAnimating();
    if (wasRunning)
        m_view->stopAnimation();
    if (wasFullScreen) {
        m_fullScreen = false;
        m_ws.setFullScreen(false);
    }
    if (width > 0 && height > 0)
        m_ws.setContentSize(width, height);
    int drawableWidth = 0, drawableHeight = 0;
    m_ws.drawableSize(&drawableWidth, &drawableHeight);
    setResolution(drawableWidth, drawableHeight);
    m_ws.showWindow();
    // After full screen, frames restart only when asked and not stopped through the OS interface;
    // from a window they restart only if they were running before.
    if (wasFullScreen ? start && !m_os->userDisabledUpdate() : wasRunning)
        startFrames();
}

// Frames stop before the mode change and the resolution update, and restart only on request.
void AppDelegate::goFullScreen(bool start) {
    if (m_view->isAnimating())
        m_view->stopAnimation();
    m_fullScreen = true;
    m_ws.setFullScreen(true);
    int screenWidth = 0, screenHeight = 0;
    m_ws.screenSize(&screenWidth, &screenHeight);
    setResolution(screenWidth, screenHeight);
    m_ws.showWindow();
    if (start && !m_os->userDisabledUpdate())
        startFrames();
}

void AppDelegate::toggleFullScreen() {
    if (m_fullScreen)
        goWindow(true);
    else
        goFullScreen(true);
}

void AppDelegate::applicationDidBecomeActive() {
    lang::Debug::printf("applicationDidBecomeActive\n");
    // A full-screen game whose drawable no longer matches the screen enters full screen again, and
    // its context is reset to the screen size before frames restart.
    if (m_fullScreen && m_context) {
        int screenWidth = 0, screenHeight = 0, width = 0, height = 0;
        m_ws.screenSize(&screenWidth, &screenHeight);
        m_ws.drawableSize(&width, &height);
        if (screenWidth != width || screenHeight != height) {
            m_ws.setFullScreen(true);
            WindowSystem::ContextLock lock(m_ws);
            m_context->setNativeSize(screenWidth, screenHeight);
            m_context->reset(screenWidth, screenHeight);
            if (App* app = App::get())
                guard([app] { app->resolutionChanged(); });
        }
    }
    // A stop asked for through the OS interface holds: activation does not override it.
    if (!m_os->userDisabledUpdate())
        startUpdate();
}

void AppDelegate::applicationWillResignActive() {
    lang::Debug::printf("applicationWillResignActive\n");
    if (!m_os->userDisabledUpdate())
        stopUpdate();
}

void AppDelegate::applicationWillTerminate() {
    lang::Debug::printf("applicationWillTerminate\n");
    // Set first so failures during teardown are only logged. Frames stop next; then, under the
    // context lock, the app is deleted, globals cleaned up and the context dropped, and only then
    // is the OS interface the view refers to released.
    m_ending = true;
    if (!m_os->userDisabledUpdate())
        stopUpdate();
    // A stop the game asked for from a frame may still be queued: no frame may outlive the application.
    m_ws.frameDriver().stop();
    {
        WindowSystem::ContextLock lock(m_ws);
        if (App::get())
            guard([] { App::deleteApp(); });
        hgr::Globals::cleanup();
        setContext(nullptr);
    }
    m_os.reset();
    m_config = App::Configuration();
}

// Resizes and full-screen toggles act at once on the main thread; every other event waits in the
// view's queue for the next frame.
void AppDelegate::input(const sys::Event& e) {
    switch (e.type) {
    case sys::Event::RESIZE:
        m_view->reshape(e.x, e.y);
        break;
    case sys::Event::TOGGLE_FULL_SCREEN:
        toggleFullScreen();
        break;
    default:
        m_view->queue(e);
        break;
    }
}

} // namespace framework
