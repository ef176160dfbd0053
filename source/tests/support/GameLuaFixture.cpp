/*
 * The recording platform logs each call it gets as one line in calls and keeps the fullscreen and
 * mouse-capture states last set, which its queries answer back. The fixture builds its world in
 * member order, with the platform before the application that takes it and the host last over the
 * rest; its destructor ends the host before the registry. Its helpers run script text, read
 * results through host globals, capture output, fork children and write encrypted files.
 */
#include "GameLuaFixture.h"
#include "TreePath.h"

#include <Crypto.h>
#include <GameKeys.h>

#include <audio/AudioConfiguration.h>
#include <lua/LuaException.h>
#include <sys/MessageBox.h>

#include <gtest/gtest.h>
#include <lua.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

void RecordingOS::loadShaders(const lang::String& path, bool reload) {
    calls.push_back(std::string("loadShaders ") + path.c_str());
}

lang::String RecordingOS::getDefaultDataPath() {
    return dataPath.c_str();
}

void RecordingOS::setResolution(int width, int height) {
    calls.push_back("setResolution " + std::to_string(width) + " " + std::to_string(height));
}

void RecordingOS::setOrientation(gr::Context::OrientationType orientation) {
    calls.push_back("setOrientation " + std::to_string(orientation));
}

void RecordingOS::allowSleep(bool allow) {
    calls.push_back(allow ? "allowSleep true" : "allowSleep false");
}

bool RecordingOS::isSilentProfile() {
    return false;
}

void RecordingOS::startUpdate() {
    calls.push_back("startUpdate");
}

void RecordingOS::stopUpdate() {
    calls.push_back("stopUpdate");
}

void RecordingOS::setFullscreen(bool on) {
    calls.push_back(on ? "setFullscreen true" : "setFullscreen false");
    fullscreen = on;
}

bool RecordingOS::isFullscreen() const {
    return fullscreen;
}

void RecordingOS::captureMouse(bool capture) {
    calls.push_back(capture ? "captureMouse true" : "captureMouse false");
    mouseCaptured = capture;
}

bool RecordingOS::isMouseCaptured() const {
    return mouseCaptured;
}

void RecordingOS::setCursor(const lang::String& name) {
    calls.push_back(std::string("setCursor ") + name.c_str());
}

GameLuaFixture::GameLuaFixture(bool withAudio) : app(&os), lua(new lua::LuaState()) {
    // Every message box is recorded instead of shown and answered with 1 at once, so no test waits
    // on a dialog.
    sys::setMessageBoxHook([this](const lang::String& title, const lang::String& text, int) {
        alerts.push_back(std::string(title.c_str()) + "|" + text.c_str());
        return 1;
    });
    os.dataPath = data.path();
    resources.reset(new game::Resources(&context));
    if (withAudio) {
        audio::AudioConfiguration config;
        // A mono 16-bit output at 22050 samples per second, made and started at once.
        config.channels = 1;
        config.bitsPerSample = 16;
        config.samplesPerSecond = 22050;
        resources->createAudioOutput(config);
        resources->startAudioOutput();
    }
    // The host comes last because it takes the application, the registry, the interpreter and the
    // context.
    host.reset(new GameLua(&app, resources.get(), lua, &context));
#ifdef ZO_SCRIPT_COVERAGE_PRELUDE
    // Every host the tests build records which script functions it is asked for (fuzzers leave it out).
    run(TempFolder::read(zotest::treePath(ZO_SCRIPT_COVERAGE_PRELUDE)));
#endif
    // The core's notes of the per-user files a new folder lacks.
    debug.clear();
}

GameLuaFixture::~GameLuaFixture() {
    // The host saves its settings at its end: into this fixture's folder, whatever the case set.
    user.use();
    host.reset();
    // The hook's lambda captures this, so it is removed before the fixture's members go.
    sys::setMessageBoxHook(nullptr);
    resources.reset();
}

// Made once by the static's initializer, so withAudio counts only on the first call; later calls
// get the same fixture whatever they pass.
GameLuaFixture& GameLuaFixture::lasting(bool withAudio) {
    static GameLuaFixture* const fixture = [withAudio] {
        GameLuaFixture* made = new GameLuaFixture(withAudio);
        std::atexit([] {
            fixture->resources->stopAudioOutput();
            fixture->resources->releaseAudioOutput();
            // The fixture is never deleted, so its folders are removed here.
            std::filesystem::remove_all(fixture->data.path());
            std::filesystem::remove_all(fixture->user.path());
        });
        return made;
    }();
    return *fixture;
}

void GameLuaFixture::endInput() {
    lua_gc(lua->lua(), LUA_GCCOLLECT, 0);
    debug.clear();
}

void GameLuaFixture::run(const std::string& text) {
    lua->compile(text.c_str(), static_cast<int>(text.size()), "test", host.get());
}

std::string GameLuaFixture::error(const std::string& text) {
    try {
        run(text);
    } catch (const lang::Exception& e) {
        return e.getMessage().format().c_str();
    }
    return "";
}

// The pipe carries the child's answer; an empty string also covers a failed pipe or fork.
std::string GameLuaFixture::inChild(const std::function<std::string()>& body) {
    int report[2];
    if (pipe(report) != 0)
        return "";
    const pid_t child = fork();
    if (child < 0) {
        close(report[0]);
        close(report[1]);
        return "";
    }
    if (child == 0) {
        close(report[0]);
        const std::string message = body();
        const ssize_t written = write(report[1], message.data(), message.size());
        // _exit ends the child without atexit handlers or static destructors, so a lasting
        // fixture's cleanup does not run in it; the status says whether the whole message went
        // out.
        _exit(written == static_cast<ssize_t>(message.size()) ? 0 : 1);
    }
    // The parent closes its write end so that read sees end of file once the child exits.
    close(report[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof(buffer))) > 0;)
        message.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return message;
}

std::string GameLuaFixture::eval(const std::string& expression) {
    // For example eval("1 + 2") runs "_result = _G.tostring(1 + 2)" and reads back "3" from the
    // host's global.
    run("_result = _G.tostring(" + expression + ")");
    return host->getString("_result").c_str();
}

GameLuaFixture::Reported GameLuaFixture::report(const std::function<void()>& body) {
    const size_t before = debug.lines().size();
    testing::internal::CaptureStdout();
    try {
        body();
    } catch (...) {
        // A throwing body still ends the capture, so the test's later output is not swallowed,
        // before the exception goes on.
        testing::internal::GetCapturedStdout();
        throw;
    }
    Reported reported;
    reported.out = testing::internal::GetCapturedStdout();
    const std::vector<std::string> all = debug.lines();
    for (size_t i = before; i < all.size(); ++i) {
        // find returns 0 only for lines that begin with the note, so those are dropped and every
        // other line since the start is kept.
        if (all[i].find("Created Throwable") != 0)
            reported.lines.push_back(all[i]);
    }
    return reported;
}

std::string GameLuaFixture::fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string GameLuaFixture::encrypted(const std::string& text, Key key) {
    lang::Array<unsigned char> keyBytes;
    if (key == SCRIPT_KEY)
        GameKeys::scriptKey(keyBytes);
    else if (key == SAVE_KEY)
        GameKeys::saveKey(keyBytes);
    lang::Array<unsigned char> in;
    for (char c : text)
        in.add(static_cast<unsigned char>(c));
    lang::Array<unsigned char> out;
    const bool ok = encrypt(keyBytes, in, out);
    // The key bytes are wiped before the result is checked, so a failed encryption wipes them too.
    wipeKey(keyBytes);
    if (!ok)
        throw std::runtime_error("encrypt failed");
    // The ciphertext can hold zero bytes, so the length is given rather than read up to a
    // terminator.
    return std::string(reinterpret_cast<const char*>(out.begin()), out.size());
}

std::string GameLuaFixture::writeData(const std::string& name, const std::string& text, Key key) {
    return data.write(name, encrypted(text, key));
}

std::string GameLuaFixture::writeSaved(const std::string& name, const std::string& text, Key key) {
    return user.write(name, encrypted(text, key));
}
