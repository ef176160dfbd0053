// Alerts, web addresses, folders and the platform services, without a display.
#include "../source/sys/Video.h"

#include <pf/AlertBox.h>
#include <pf/AlertBoxListener.h>
#include <pf/DeviceID.h>
#include <pf/Launcher.h>
#include <pf/Locale.h>
#include <pf/VideoPlayer.h>
#include <pf/VideoPlayerObserver.h>
#include <pf/WebView.h>
#include <pf/WebViewObserver.h>
#include <sys/Desktop.h>
#include <sys/MessageBox.h>
#include <sys/OpenableUrl.h>

#include "../../zo-core/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Set numbers map to labels and results. Unknown sets such as 7 and -1 fall back to the single Ok
// of set 0. The escape answer differs per set: Abort (3) for Abort/Retry/Ignore, No (7) for
// Yes/No, and Cancel (2) where it exists.
TEST(SysMessageBox, ButtonSets) {
    struct Case {
        int set;
        std::vector<std::string> labels;
        std::vector<int> results;
        int escape;  // also the answer when the box is closed
    };
    const Case cases[] = {
        {0, {"Ok"}, {1}, 1},
        {1, {"Ok", "Cancel"}, {1, 2}, 2},
        {2, {"Abort", "Retry", "Ignore"}, {3, 4, 5}, 3},
        {3, {"Yes", "No"}, {6, 7}, 7},
        {4, {"Retry", "Cancel"}, {4, 2}, 2},
        {7, {"Ok"}, {1}, 1},
        {-1, {"Ok"}, {1}, 1},
    };
    for (const Case& c : cases) {
        const sys::AlertButtons b = sys::alertButtons(c.set);
        ASSERT_EQ(static_cast<int>(c.labels.size()), b.count) << c.set;
        for (int i = 0; i < b.count; ++i) {
            EXPECT_EQ(c.labels[i], b.labels[i]) << c.set;
            EXPECT_EQ(c.results[i], b.results[i]) << c.set;
        }
        EXPECT_EQ(c.escape, b.escapeResult) << c.set;
    }
}

// Keeps the box and result from the most recent close.
struct Listener : pf::AlertBoxListener {
    pf::AlertBox* box = nullptr;
    int result = 0;
    void onAlertBoxClosed(pf::AlertBox* b, int r) override {
        box = b;
        result = r;
    }
};

// The hook stands in for the real box: it receives the title, text and set, and answers 5. show
// returns that answer and also hands it, with the box pointer, to the listener. A null listener
// still returns the answer.
TEST(PfAlertBox, ShowsThroughTheLayerAndTellsTheListenerFirst) {
    std::string seen;
    sys::setMessageBoxHook([&](const lang::String& title, const lang::String& text, int set) {
        seen = std::string(title.c_str()) + "|" + text.c_str() + "|" + std::to_string(set);
        return 5;
    });
    pf::AlertBox box;
    Listener listener;
    EXPECT_EQ(5, box.show("Title", "Text", 2, &listener));
    EXPECT_EQ("Title|Text|2", seen);
    EXPECT_EQ(&box, listener.box);
    EXPECT_EQ(5, listener.result);
    EXPECT_EQ(5, box.show("Title", "Text", 2, nullptr));
    // Clearing the hook makes later tests reach the real messageBox path again.
    sys::setMessageBoxHook(nullptr);
}

// With both display variables removed, messageBox writes "ALERT: title: text" to stderr and
// answers the first button's result. Braces in the text are printed literally, not treated as
// format fields.
TEST(SysMessageBox, WithoutADisplayPrintsAndAnswersTheFirstButton) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    for (int set : {0, 2, 3}) {
        testing::internal::CaptureStderr();
        const int result = sys::messageBox("Error!", "Cannot {0} load", set);
        EXPECT_EQ(sys::alertButtons(set).results[0], result);
        EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("ALERT: Error!: Cannot {0} load\n"));
    }
}

// Traced at 10 columns: "one two" is 7 characters and adding "three" would make 13, so the line
// breaks. "three four" is exactly 10 and fits, and "five six" follows. Once the row limit is
// reached, the last shown line is cut and ends in "...".
TEST(SysMessageBox, AlertBodyIsWrappedToTheBox) {
    const std::string path = "/home/someone/.local/share/Zarmo/Plumora Kez Zoziv Version/settings.lua";
    struct Case {
        std::string text;
        int columns, rows;
        std::string expected;
    } cases[] = {
        {"short", 20, 5, "short"},
        {"one two three four five six", 10, 5, "one two\nthree four\nfive six"},
        // Breaks of the text stay; runs of spaces close up at a wrap.
        {"a\n\nb  c", 3, 5, "a\n\nb c"},
        // A long word is cut after a slash near the line's end, else at the end.
        {"/aaa/bbbbbb/cc", 8, 5, "/aaa/\nbbbbbb/\ncc"},
        {"xxxxxxxxxxxxxxxxxxxx", 8, 5, "xxxxxxxx\nxxxxxxxx\nxxxx"},
        // Characters, not bytes.
        {"\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9", 6, 5, "\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9\xc3\xa9"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 4, 5, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\n\xc3\xa9"},
        // Too many lines: the last shown says there was more.
        {"1\n2\n3\n4\n5", 8, 3, "1\n2\n3..."},
        {"aaaa bbbb cccc dddd", 4, 2, "aaaa\nb..."},
        {"Cannot create the folder for saved games \"" + path + "\": Read-only file system. The game plays without saving.",
         40, 10,
         "Cannot create the folder for saved games\n\"/home/someone/.local/share/Zarmo/\nPlumora Kez Zoziv Version/settings.lua\":\nRead-only file system. The game plays\nwithout saving."},
    };
    // With false, the title does not appear in the body, so each expected text is the wrapped
    // message alone.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, sys::alertBody("Title", c.text.c_str(), false, c.columns, c.rows).c_str()) << c.text;
}

// The title once: over the box where a window manager draws it, else leading the body, wrapped like the rest.
TEST(SysMessageBox, AlertBodyNamesTheTitleOnce) {
    // With false, the body is the text alone. With true, the body is the title, a blank line, then
    // the text. At 8 columns the title "Saving is off" wraps to "Saving" and "is off", the same
    // way as the text.
    EXPECT_STREQ("Disk full", sys::alertBody("Error!", "Disk full", false, 40, 10).c_str());
    EXPECT_STREQ("Error!\n\nDisk full", sys::alertBody("Error!", "Disk full", true, 40, 10).c_str());
    EXPECT_STREQ("Saving\nis off\n\nNo disk", sys::alertBody("Saving is off", "No disk", true, 8, 10).c_str());
}

// Only http and https in any case and with a non-empty host are accepted. A leading space, spaces,
// control bytes, an embedded NUL, non-ASCII bytes, bad or short percent escapes, quotes and angle
// brackets are refused. Shell characters such as & and $() pass, and SysLaunch shows they reach
// xdg-open as one argument.
TEST(SysUrl, OnlyPlainWebAddressesOpen) {
    struct Case {
        std::string text;
        bool openable;
    };
    const Case cases[] = {
        {"http://x/a?b=c", true},
        {"HTTPS://e.org/%41", true},
        {"https://user@host:8080/p#frag", true},
        {"http://[::1]/", true},
        {"https://a.invalid/x?y=1&z=$(id)", true},
        {"", false},
        {"http://", false},
        {"http:///path", false},
        {"http://user@/", false},
        {"ftp://x", false},
        {"file:///etc/passwd", false},
        {"javascript:x", false},
        {"-x", false},
        {" http://x/", false},
        {"http://a b", false},
        {"http://x/\x01", false},
        {"http://x/\n", false},
        {std::string("http://x/\0y", 11), false},
        {"http://\xc3\xa4", false},
        {"http://x/%zz", false},
        {"http://x/%4", false},
        {"http://x/\"", false},
        {"http://x/<a>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.openable, sys::isOpenableUrl(c.text)) << c.text;
}

// An absolute, non-empty XDG_DATA_HOME is used as given. A relative, empty or unset one falls back
// to HOME plus /.local/share. With both variables unset, the result comes from elsewhere and is
// computed first as passwdHome.
TEST(SysFolders, UserDataFollowsTheXdgRuleAndCreatesNothing) {
    TempFolder temp;
    const std::string home = temp.path("home");
    const std::string xdg = temp.path("xdg");
    struct Case {
        const char* xdg;   // null: unset
        const char* home;  // null: unset
        std::string expected;
    };
    // Computed before the loop with both variables unset. It is the expected value of the last
    // case and must still end in /.local/share.
    const std::string passwdHome = [] {
        unsetenv("HOME");
        unsetenv("XDG_DATA_HOME");
        return std::string(sys::userDataFolder().c_str());
    }();
    const Case cases[] = {
        {xdg.c_str(), home.c_str(), xdg},
        {"relative/data", home.c_str(), home + "/.local/share"},
        {"", home.c_str(), home + "/.local/share"},
        {nullptr, home.c_str(), home + "/.local/share"},
        {nullptr, nullptr, passwdHome},
    };
    for (const Case& c : cases) {
        c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        EXPECT_EQ(c.expected, sys::userDataFolder().c_str()) << (c.xdg ? c.xdg : "-");
    }
    EXPECT_NE(std::string::npos, passwdHome.rfind("/.local/share"));
    // userDataFolder only builds the path, so nothing appears under the temporary folder.
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

// An absolute ZO_RESOURCE_DIR is used with its trailing slash dropped. A relative or unset value
// gives the folder of the running executable, read from /proc/self/exe.
TEST(SysFolders, ResourceFolderIsTheSettingOrTheExecutablesFolder) {
    const std::string exeFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    setenv("ZO_RESOURCE_DIR", "/opt/zo/data/", 1);
    EXPECT_STREQ("/opt/zo/data", sys::resourceFolder().c_str());
    setenv("ZO_RESOURCE_DIR", "data", 1);
    EXPECT_EQ(exeFolder, sys::resourceFolder().c_str());
    unsetenv("ZO_RESOURCE_DIR");
    EXPECT_EQ(exeFolder, sys::resourceFolder().c_str());
}

// The reason text is appended after the fixed prefix, and the braces survive format() unchanged,
// so they are not read as placeholders.
TEST(SysWindow, SdlReasonWithBracesReachesTheMessageUnchanged) {
    const lang::Exception e = sys::noPixelFormatError("GLX {0} failed {1,x} {");
    EXPECT_STREQ("No OpenGL pixel format: GLX {0} failed {1,x} {", e.getMessage().format().c_str());
}

// Records each load completion as "ok|title" or "failed|title", together with the reporting view.
struct Observer : pf::WebViewObserver {
    std::vector<std::string> calls;
    pf::WebView* reportedView = nullptr;
    void onUrlLoadCompleted(bool ok, const lang::String& title, pf::WebView* view) override {
        calls.push_back(std::string(ok ? "ok" : "failed") + "|" + title.c_str());
        reportedView = view;
    }
    int onLinkClicked(const lang::String&, pf::WebView*) override { return 0; }
    void callLuaFunction(const lang::String&) override {}
};

// Without an observer, loadUrl does nothing. With one, loadUrl and reload each report failure at
// once with an empty title. setObserver also sets the observer's back pointer, and destroying the
// view clears it. executeJavaScript answers 0.
TEST(PfWebView, FailsLoadsAtOnceAndForgetsItselfOnDestruction) {
    Observer observer;
    {
        pf::WebView view(1, 2, 3, 4);
        view.loadUrl("http://x/");  // no observer: nothing happens
        view.setObserver(nullptr);
        EXPECT_EQ(nullptr, view.getObserver());
        view.setObserver(&observer);
        EXPECT_EQ(&observer, view.getObserver());
        EXPECT_EQ(&view, observer.getWebView());
        view.show();
        view.hide();
        view.loadUrl("http://x/");
        view.reload();
        EXPECT_EQ((std::vector<std::string>{"failed|", "failed|"}), observer.calls);
        EXPECT_EQ(&view, observer.reportedView);
        EXPECT_EQ(0, view.executeJavaScript("1+1"));
    }
    EXPECT_EQ(nullptr, observer.getWebView());
}

// The observer is re-bound to the newer view before the older one is destroyed. The older view's
// destructor must leave the back pointer, which now refers to the newer view, untouched.
TEST(PfWebView, DestroyingAnOlderViewKeepsTheNewerBackPointer) {
    Observer observer;
    pf::WebView newer(0, 0, 0, 0);
    {
        pf::WebView older(0, 0, 0, 0);
        older.setObserver(&observer);
        newer.setObserver(&observer);
    }
    EXPECT_EQ(&newer, observer.getWebView());
}

struct VideoObserver : pf::VideoPlayerObserver {
    int ended = 0;
    void videoPlayEnded() override { ++ended; }
};

// Locale reports only en_EN. Full-screen video is refused without ever calling videoPlayEnded.
// SMS, program and file opening are all refused. The device id is 16 bytes, and its hash must
// equal those bytes as 32 lowercase hex digits.
TEST(PfServices, DesktopAnswersAsIfAbsent) {
    pf::Locale locale;
    const lang::Array<lang::String> languages = locale.getPreferedLanguages();
    ASSERT_EQ(1, languages.size());
    EXPECT_STREQ("en_EN", languages[0].c_str());

    pf::VideoPlayer player;
    VideoObserver video;
    EXPECT_FALSE(player.playFullscreen("intro.mp4", &video));
    EXPECT_EQ(0, video.ended);

    pf::Launcher launcher;
    EXPECT_FALSE(launcher.openSMS("1", "2", "3", "4"));
    EXPECT_FALSE(launcher.openProgram("sh"));
    EXPECT_FALSE(launcher.open("/etc/passwd"));

    pf::DeviceID id;
    const lang::Array<char> bytes = id.getDeviceID();
    ASSERT_EQ(16, bytes.size());
    std::string hex;
    for (char c : bytes) {
        char digits[3];
        // The cast to unsigned char keeps bytes above 0x7f at two hex digits instead of
        // sign-extending them.
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
        hex += digits;
    }
    EXPECT_EQ(hex, pf::DeviceID().getDeviceIDHash().c_str());
}

} // namespace
