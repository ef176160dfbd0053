/*
 * Exercises the behaviour shared by every App subclass: the key-name table, key state for codes in
 * and out of range, Configuration defaults, the ordered touch list, activation clearing input, the
 * sticky quit request, registration of the current App and data path composition. FakeOS answers
 * every OSInterface call with a no-op or a constant, except getDefaultDataPath, which returns its
 * public dataPath so a test can change it between calls. TestApp is the smallest concrete App. It
 * can count its own destruction through a caller-owned int, which shows whether App::deleteApp
 * really deleted an instance.
 */
#include <framework/App.h>
#include <framework/OSInterface.h>

#include <io/AppDataInputStream.h>
#include <io/AppDataOutputStream.h>
#include <io/IOException.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using framework::App;
using framework::TouchEvent;

namespace {

class FakeOS : public framework::OSInterface {
public:
    // Public so DataFilePaths can swap the default path before each setDataPath and path call.
    lang::String dataPath = "/res";

    void loadShaders(const lang::String&, bool) override {}
    lang::String getDefaultDataPath() override { return dataPath; }
    void setResolution(int, int) override {}
    void setOrientation(gr::Context::OrientationType) override {}
    void allowSleep(bool) override {}
    bool isSilentProfile() override { return false; }
    void startUpdate() override {}
    void stopUpdate() override {}
    void setFullscreen(bool) override {}
    bool isFullscreen() const override { return false; }
    void captureMouse(bool) override {}
    bool isMouseCaptured() const override { return false; }
    void setCursor(const lang::String&) override {}
};

/** Counts its deletions in *deleted. */
class TestApp : public App {
public:
    // deleted may be null; the counter is then skipped.
    explicit TestApp(framework::OSInterface* os, int* deleted = nullptr) : App(os), m_deleted(deleted) {}
    ~TestApp() override {
        if (m_deleted)
            ++*m_deleted;
    }
    void update(float, gr::Context*, int) override {}

private:
    int* m_deleted;
};

// Lists touches as "(id x y)" in the App's own order, so a test can compare both order and
// contents with one string.
std::string touchesOf(const App& app) {
    std::string s;
    for (const TouchEvent& t : app.touches())
        s += "(" + std::to_string(t.id) + " " + std::to_string(t.x) + " " + std::to_string(t.y) + ")";
    return s;
}

} // namespace

TEST(AppBase, KeyNamesAreTheScriptTableKeys) {
    const char* const names[] = {
        "NONE",     "A",        "B",        "C",         "D",        "E",        "F",         "G",
        "H",        "I",        "J",        "K",         "L",        "M",        "N",         "O",
        "P",        "Q",        "R",        "S",         "T",        "U",        "V",         "W",
        "X",        "Y",        "Z",        "PAGEDOWN",  "PAGEUP",   "HOME",     "END",       "INSERT",
        "DELETE",   "RETURN",   "SHIFT",    "CONTROL",   "TAB",      "SPACE",    "BACKSPACE", "PAUSE",
        "ESCAPE",   "F1",       "F2",       "F3",        "F4",       "F5",       "F6",        "F7",
        "F8",       "F9",       "F10",      "F11",       "F12",      "LEFT",     "RIGHT",     "UP",
        "DOWN",     "LBUTTON",  "MBUTTON",  "RBUTTON",   "0",        "1",        "2",         "3",
        "4",        "5",        "6",        "7",         "8",        "9",        "MULTIPLY",  "ADD",
        "SUBTRACT", "DIVIDE",   "LEFTSOFT", "RIGHTSOFT", "MIDDLE",   "ASTERISK", "HASH",      "CLEAR",
        "EDIT",     "SEND",     "VOLUME_UP", "VOLUME_DOWN", "KEY_GAMING_A", "KEY_GAMING_B", "KEY_BACK",
        "KEY_MENU", "KEY_ALT",
    };
    // The array index is the key code, so the table must hold exactly KEY_COUNT names, from 0
    // ("NONE") to 88 ("KEY_ALT").
    ASSERT_EQ(89u, sizeof names / sizeof names[0]);
    ASSERT_EQ(89, App::KEY_COUNT);
    for (int code = 0; code < 89; ++code)
        EXPECT_STREQ(names[code], App::toString(App::KeyType(code))) << code;
    // Pins a few codes in the middle and at the end of the enum, so an entry inserted in the wrong
    // place shows up as a shifted number.
    const std::pair<App::KeyType, int> pins[] = {{App::KEY_SHIFT, 34},     {App::KEY_CONTROL, 35},
                                                 {App::KEY_LBUTTON, 57},   {App::KEY_ADD, 71},
                                                 {App::KEY_SUBTRACT, 72},  {App::KEY_VOLUME_UP, 82},
                                                 {App::KEY_VOLUME_DOWN, 83}, {App::KEY_ALT, 88}};
    for (const auto& pin : pins)
        EXPECT_EQ(pin.second, pin.first) << App::toString(pin.first);
}

TEST(AppBase, KeyCodesOutsideTheTableAreIgnored) {
    FakeOS os;
    TestApp app(&os);
    // The codes lie below 0, just past the last key (89) and far out. None may become pressed or
    // get a name.
    for (int code : {-1, 89, 1000, -100000}) {
        app.setKeyDown(App::KeyType(code), true);
        EXPECT_FALSE(app.isKeyDown(App::KeyType(code))) << code;
        EXPECT_STREQ("", App::toString(App::KeyType(code))) << code;
    }
    // The out-of-range writes must not have spilled into any real key.
    for (int code = 0; code < 89; ++code)
        EXPECT_FALSE(app.isKeyDown(App::KeyType(code))) << code;
    app.setKeyDown(App::KEY_ALT, true);
    EXPECT_TRUE(app.isKeyDown(App::KEY_ALT));
    // KEY_MENU is code 87, right next to KEY_ALT at 88, so this catches an off-by-one at the top
    // of the table.
    EXPECT_FALSE(app.isKeyDown(App::KEY_MENU));
}

TEST(AppBase, ConfigurationDefaults) {
    const App::Configuration c;
    EXPECT_STREQ("", c.name.c_str());
    EXPECT_EQ(0, c.width);
    EXPECT_EQ(0, c.height);
    EXPECT_EQ(16, c.bits);
    EXPECT_TRUE(c.fullscreen);
    EXPECT_TRUE(c.showCursor);
    EXPECT_FALSE(c.depthbuffer);
    EXPECT_FALSE(c.stencilbuffer);
    EXPECT_FALSE(c.captureMouse);
    EXPECT_EQ(0, c.iconResourceID);
    EXPECT_EQ(nullptr, c.usedShaders);
    EXPECT_EQ(nullptr, c.usedParticles);
    EXPECT_EQ(1, c.idleTime);
    EXPECT_FALSE(c.debugMemoryAllocs);
    EXPECT_EQ(0, c.orientation);
    EXPECT_STREQ("", c.dbusInterface.c_str());
    EXPECT_EQ(60, c.framerate);
    EXPECT_STREQ("", c.publisher.c_str());
    EXPECT_STREQ("", c.product.c_str());
    EXPECT_EQ(0, c.renderer.size());
    EXPECT_FALSE(c.singleton);
}

TEST(AppBase, TouchesKeepTheirOrder) {
    struct Step {
        char op; // b began, m moved, e ended
        TouchEvent touch;
        const char* after;
    };
    // A begin always appends, even for an id already present. A move or end touches only the first
    // entry with that id, so the first id 1 changes while the later one stays. Unknown ids, and
    // ending on an empty list, change nothing.
    const Step steps[] = {
        {'b', {1, 10, 10}, "(1 10 10)"},
        {'b', {2, 20, 20}, "(1 10 10)(2 20 20)"},
        {'b', {1, 30, 30}, "(1 10 10)(2 20 20)(1 30 30)"},
        {'m', {1, 11, 12}, "(1 11 12)(2 20 20)(1 30 30)"},
        {'m', {7, 0, 0}, "(1 11 12)(2 20 20)(1 30 30)"},
        {'e', {7, 0, 0}, "(1 11 12)(2 20 20)(1 30 30)"},
        {'e', {1, 0, 0}, "(2 20 20)(1 30 30)"},
        {'m', {1, 5, 5}, "(2 20 20)(1 5 5)"},
        {'e', {2, 0, 0}, "(1 5 5)"},
        {'e', {1, 0, 0}, ""},
        {'e', {1, 0, 0}, ""},
    };
    FakeOS os;
    TestApp app(&os);
    for (const Step& s : steps) {
        if (s.op == 'b')
            app.touchBegan(s.touch);
        else if (s.op == 'm')
            app.touchMoved(s.touch);
        else
            app.touchEnded(s.touch);
        EXPECT_EQ(s.after, touchesOf(app)) << s.op << " " << s.touch.id;
    }
}

TEST(AppBase, ActivationForgetsKeysAndTouches) {
    FakeOS os;
    TestApp app(&os);
    // Both activating and deactivating are expected to drop held keys and touches.
    for (bool active : {true, false}) {
        app.setKeyDown(App::KEY_A, true);
        app.setKeyDown(App::KEY_LBUTTON, true);
        app.touchBegan({3, 1, 2});
        app.activate(active);
        for (int code = 0; code < 89; ++code)
            EXPECT_FALSE(app.isKeyDown(App::KeyType(code))) << code;
        EXPECT_EQ(0, app.touches().size());
    }
    EXPECT_TRUE(app.activateAudio(false));
}

TEST(AppBase, QuitStaysRequested) {
    FakeOS os;
    TestApp app(&os);
    EXPECT_FALSE(app.quitRequested());
    app.quit(3);
    // Activating after quit must not clear the request or the exit code 3.
    app.activate(true);
    EXPECT_TRUE(app.quitRequested());
    EXPECT_EQ(3, app.exitCode());
}

TEST(AppBase, OneRegisteredApplication) {
    FakeOS os;
    EXPECT_EQ(nullptr, App::get());
    EXPECT_FALSE(App::initialized());
    // Called with no App registered, it must not crash.
    App::deleteApp(); // nothing to delete

    int firstDeleted = 0, secondDeleted = 0;
    // Constructing an App registers it, so App::get returns the newest instance.
    App* first = new TestApp(&os, &firstDeleted);
    EXPECT_EQ(first, App::get());
    EXPECT_TRUE(App::initialized());
    App* second = new TestApp(&os, &secondDeleted);
    EXPECT_EQ(second, App::get());
    // firstDeleted becomes 1 here by the explicit delete; second stays registered.
    delete first; // replaced: it must not unregister the live one
    EXPECT_EQ(second, App::get());

    io::AppDataInputStream::setRootPath("/tmp/in");
    io::AppDataOutputStream::setRootPath("/tmp/out");
    // deleteApp is expected to delete the registered App (secondDeleted becomes 1), clear the
    // registration and empty both stream root paths set just above.
    App::deleteApp();
    EXPECT_EQ(1, firstDeleted);
    EXPECT_EQ(1, secondDeleted);
    EXPECT_EQ(nullptr, App::get());
    EXPECT_FALSE(App::initialized());
    EXPECT_STREQ("", io::AppDataInputStream::rootPath().c_str());
    EXPECT_STREQ("", io::AppDataOutputStream::rootPath().c_str());
}

TEST(AppBase, DataFilePaths) {
    struct Case {
        const char* defaultPath;
        const char* dataPath;
        const char* name;
        const char* expected;
    };
    // The default path, data path and name are joined with a single separator each. "." and ".."
    // are resolved, so "/res/" + "data/" + "./levels/../a.lua" gives "/res/data/a.lua". An empty
    // data path adds no directory.
    const Case cases[] = {
        {"/res", "data", "shaders/", "/res/data/shaders/"},
        {"/res", "data", "", "/res/data/"},
        {"/res", "data", "images/ui.zo3d", "/res/data/images/ui.zo3d"},
        {"/res/", "data/", "./levels/../a.lua", "/res/data/a.lua"},
        {"/res", "", "a.lua", "/res/a.lua"},
    };
    FakeOS os;
    TestApp app(&os);
    for (const Case& c : cases) {
        os.dataPath = c.defaultPath;
        app.setDataPath(c.dataPath);
        EXPECT_STREQ(c.expected, app.path(c.name).c_str()) << c.defaultPath << " " << c.dataPath << " " << c.name;
    }
    // A 200-character default path plus a 60-character data path is expected to exceed the path
    // limit.
    os.dataPath = std::string(200, 'r').c_str();
    app.setDataPath(std::string(60, 'd').c_str());
    try {
        app.path("a");
        FAIL() << "no exception";
    } catch (const io::IOException& e) {
        const std::string message = e.getMessage().format().c_str();
        // find returning 0 means the message starts with that text.
        EXPECT_EQ(0u, message.find("Too long path name")) << message;
    }
}
