/*
 * Holds the application's shared input state and its place as the one global application:
 * constructing an App makes it the one App::get returns, and deleteApp destroys it and clears the
 * data stream roots. Key state is a fixed array indexed by key value. Out-of-range values are
 * ignored on write, and they read as up or as an empty name. Touches are kept in the order they
 * began, then updated and removed by id. Both keys and touches are wiped whenever the app is
 * activated or deactivated.
 */
#include <framework/App.h>

#include <framework/OSInterface.h>
#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <lang/GlobalStorage.h>

namespace framework {

// toString indexes this table by key value, so entry n names key value n; entry 0 is the no-key
// name.
const char* const s_keysz[App::KEY_COUNT] = {
    "NONE",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "PAGEDOWN", "PAGEUP", "HOME", "END", "INSERT", "DELETE", "RETURN", "SHIFT",
    "CONTROL", "TAB", "SPACE", "BACKSPACE", "PAUSE", "ESCAPE",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "LEFT", "RIGHT", "UP", "DOWN",
    "LBUTTON", "MBUTTON", "RBUTTON",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "MULTIPLY", "ADD", "SUBTRACT", "DIVIDE", "LEFTSOFT", "RIGHTSOFT", "MIDDLE",
    "ASTERISK", "HASH", "CLEAR", "EDIT", "SEND",
    "VOLUME_UP", "VOLUME_DOWN", "KEY_GAMING_A", "KEY_GAMING_B", "KEY_BACK", "KEY_MENU", "KEY_ALT",
};

namespace {

// Guards every lookup into s_keysz and m_keyDown: -1 and KEY_COUNT are both rejected.
bool validKey(int key) {
    return key >= 0 && key < App::KEY_COUNT;
}

} // namespace

App::App(OSInterface* os) : m_os(os), m_keyDown(), m_quit(false), m_exitCode(0) {
    // The newest App replaces any earlier registration.
    lang::GlobalStorage::sm_instance.m_app = this;
}

App::~App() {
    // A replaced application must not unregister the one that replaced it.
    if (lang::GlobalStorage::sm_instance.m_app == this)
        lang::GlobalStorage::sm_instance.m_app = nullptr;
}

App* App::get() {
    return lang::GlobalStorage::sm_instance.m_app;
}

bool App::initialized() {
    return get() != nullptr;
}

void App::deleteApp() {
    delete get();
    lang::GlobalStorage::sm_instance.m_app = nullptr;
    io::AppDataInputStream::setRootPath("");
    io::AppDataOutputStream::setRootPath("");
}

const char* App::toString(KeyType key) {
    return validKey(key) ? s_keysz[key] : "";
}

void App::quit(int exitCode) {
    m_quit = true;
    m_exitCode = exitCode;
}

void App::setKeyDown(KeyType key, bool down) {
    if (validKey(key))
        m_keyDown[key] = down;
}

bool App::isKeyDown(KeyType key) const {
    return validKey(key) && m_keyDown[key];
}

void App::setDataPath(const lang::String& path) {
    m_dataPath = io::PathName(path);
}

lang::String App::dataFolder() const {
    // Data files live under the OS default data path, joined with the relative path given to
    // setDataPath.
    return io::PathName(m_os->getDefaultDataPath(), m_dataPath.toString()).toString();
}

lang::String App::path(const lang::String& name) const {
    return io::PathName(dataFolder(), io::PathName(name).toString()).toString();
}

int App::touchIndex(int id) const {
    // A linear search: with duplicate ids the first touch added wins, and -1 (no such touch) makes
    // touchMoved and touchEnded do nothing.
    for (int i = 0; i < m_touches.size(); ++i) {
        if (m_touches[i].id == id)
            return i;
    }
    return -1;
}

void App::touchBegan(const TouchEvent& touch) {
    m_touches.add(touch);
}

void App::touchMoved(const TouchEvent& touch) {
    const int i = touchIndex(touch.id);
    if (i >= 0)
        m_touches[i] = touch;
}

void App::touchEnded(const TouchEvent& touch) {
    const int i = touchIndex(touch.id);
    if (i >= 0)
        m_touches.remove(i);
}

void App::activate(bool active) {
    // Activating and deactivating both drop every held key and touch, so none stays stuck down
    // across a pause.
    for (bool& down : m_keyDown)
        down = false;
    m_touches.clear();
}

} // namespace framework
