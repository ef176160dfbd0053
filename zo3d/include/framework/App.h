#ifndef FRAMEWORK_APP_H
#define FRAMEWORK_APP_H

#include <framework/TouchEvent.h>
#include <gr/Context.h>
#include <io/PathName.h>
#include <lang/Array.h>
#include <lang/String.h>

namespace framework {

class OSInterface;

/**
 * The application object that the platform feeds with input, activation and
 * frames. The one live object is kept in slot 3 of lang::GlobalStorage.
 */
class App {
public:
    /** Key codes; their names (toString) key the scripts' key tables. */
    enum KeyType {
        KEY_NONE,
        KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I, KEY_J, KEY_K, KEY_L, KEY_M,
        KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R, KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z,
        KEY_PAGEDOWN, KEY_PAGEUP, KEY_HOME, KEY_END, KEY_INSERT, KEY_DELETE, KEY_RETURN, KEY_SHIFT,
        KEY_CONTROL, KEY_TAB, KEY_SPACE, KEY_BACKSPACE, KEY_PAUSE, KEY_ESCAPE,
        KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12,
        KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_DOWN,
        KEY_LBUTTON, KEY_MBUTTON, KEY_RBUTTON,
        KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9,
        KEY_MULTIPLY, KEY_ADD, KEY_SUBTRACT, KEY_DIVIDE, KEY_LEFTSOFT, KEY_RIGHTSOFT, KEY_MIDDLE,
        KEY_ASTERISK, KEY_HASH, KEY_CLEAR, KEY_EDIT, KEY_SEND,
        KEY_VOLUME_UP, KEY_VOLUME_DOWN, KEY_GAMING_A, KEY_GAMING_B, KEY_BACK, KEY_MENU, KEY_ALT,
        KEY_COUNT
    };

    /** Window, renderer and folder settings: the platform's defaults, then the game's configure hook. */
    struct Configuration {
        lang::String name;
        int width = 0;
        int height = 0;
        int bits = 16;
        bool fullscreen = true;
        bool showCursor = true;
        bool depthbuffer = false;
        bool stencilbuffer = false;
        bool captureMouse = false;
        int iconResourceID = 0;
        char** usedShaders = nullptr;
        char** usedParticles = nullptr;
        int idleTime = 1;
        bool debugMemoryAllocs = false;
        int orientation = 0; // a gr::Context::OrientationType
        lang::String dbusInterface;
        int framerate = 60;
        /** The two nested folders of the per-user data folder. */
        lang::String publisher;
        lang::String product;
        /** The longest name the game gives a file there: a folder too long for it is not used. */
        lang::String longestSavedName;
        /** Back ends to try in order; empty means the platform's own order. */
        lang::Array<gr::Context::PlatformType> renderer;
        bool singleton = false;
    };

    /** Registers this object as the application, replacing any other. */
    explicit App(OSInterface* os);
    /** Unregisters this object if it is still the registered one. */
    virtual ~App();

    App(const App&) = delete;
    App& operator=(const App&) = delete;

    /** The registered application; null when there is none. */
    static App* get();
    static bool initialized();
    /** Deletes the registered application and resets the per-user data folders. */
    static void deleteApp();

    /** The name of a key code; "" outside the table. */
    static const char* toString(KeyType key);

    /** The platform this application runs on. */
    OSInterface* os() const { return m_os; }

    void quit(int exitCode);
    bool quitRequested() const { return m_quit; }
    int exitCode() const { return m_exitCode; }

    /** Codes outside the table come from the platform's key mapping: they are ignored. */
    void setKeyDown(KeyType key, bool down);
    bool isKeyDown(KeyType key) const;

    const lang::Array<TouchEvent>& touches() const { return m_touches; }

    /** The data folder, relative to the platform's default data path. */
    void setDataPath(const lang::String& path);
    /** The full path of the data folder: the default data path, then the data folder. */
    lang::String dataFolder() const;
    /**
     * The full path of a data file: the default data path, the data folder, then name.
     * @exception io::IOException "Too long path name..." for paths too long to join.
     */
    lang::String path(const lang::String& name) const;

    virtual void update(float dt, gr::Context* context, int mode) = 0;
    virtual void keyDown(KeyType key) {}
    virtual void keyUp(KeyType key) {}
    virtual void orientationChanged() {}
    virtual void resolutionChanged() {}
    virtual void mouseMove(int x, int y) {}
    virtual void mouseWheel(int delta) {}
    virtual void touchBegan(const TouchEvent& touch);
    /** Moves the earliest touch with that id; nothing when there is none. */
    virtual void touchMoved(const TouchEvent& touch);
    /** Removes the earliest touch with that id; the others keep their order. */
    virtual void touchEnded(const TouchEvent& touch);
    /** Either way, forgets all held keys and touches. */
    virtual void activate(bool active);
    virtual bool activateAudio(bool active) { return true; }

protected:
    OSInterface* m_os;

private:
    io::PathName m_dataPath;
    bool m_keyDown[KEY_COUNT];
    bool m_quit;
    int m_exitCode;
    lang::Array<TouchEvent> m_touches;

    int touchIndex(int id) const;
};

/** The key names, indexed by App::KeyType. */
extern const char* const s_keysz[App::KEY_COUNT];

/**
 * Defined by the game. The platform calls configure with its defaults filled in,
 * before any rendering context exists ...
 */
void configure(App::Configuration& config, OSInterface& os);
/** ... and init once the context exists: it returns the application, which the platform deletes with deleteApp. */
App* init(OSInterface* os, gr::Context* context);

} // namespace framework

#endif
