#include <sys/MessageBox.h>

#include "Video.h"

#include <sys/MainLoop.h>

#include <cstdio>
#include <mutex>

namespace sys {

namespace {

std::mutex s_hookMutex;
std::function<int(const lang::String&, const lang::String&, int)> s_hook;

// A headless run never blocks on an alert: it goes to standard error instead.
void printAlert(const lang::String& title, const lang::String& text) {
    std::fprintf(stderr, "ALERT: %s: %s\n", title.c_str(), text.c_str());
}

int showBox(const lang::String& title, const lang::String& text, const AlertButtons& b) {
    SDL_MessageBoxButtonData buttons[3] = {};
    for (int i = 0; i < b.count; ++i) {
        buttons[i].buttonid = b.results[i];
        buttons[i].text = b.labels[i];
        if (i == 0)
            buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b.results[i] == b.escapeResult)
            buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }
    // The box has no heading of its own: the title leads the body.
    lang::String body = title;
    body += "\n\n";
    body += text;
    SDL_MessageBoxData data = {};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = sdlWindow();
    data.title = title.c_str();
    data.message = body.c_str();
    data.numbuttons = b.count;
    data.buttons = buttons;
    int id = -1;
    if (SDL_ShowMessageBox(&data, &id) != 0) {
        printAlert(title, text);
        return b.results[0];
    }
    for (int i = 0; i < b.count; ++i) {
        if (id == b.results[i])
            return id;
    }
    return b.escapeResult;
}

} // namespace

AlertButtons alertButtons(int set) {
    AlertButtons b;
    switch (set) {
    case 0: b = {1, {"Ok"}, {1}, 1}; break;
    case 1: b = {2, {"Ok", "Cancel"}, {1, 2}, 2}; break;
    case 2: b = {3, {"Abort", "Retry", "Ignore"}, {3, 4, 5}, 3}; break;
    case 3: b = {2, {"Yes", "No"}, {6, 7}, 7}; break;
    case 4: b = {2, {"Retry", "Cancel"}, {4, 2}, 2}; break;
    default: b = {1, {"OK"}, {1}, 1}; break;
    }
    return b;
}

int messageBox(const lang::String& title, const lang::String& text, int set) {
    std::function<int(const lang::String&, const lang::String&, int)> hook;
    {
        std::lock_guard<std::mutex> lock(s_hookMutex);
        hook = s_hook;
    }
    if (hook)
        return hook(title, text, set);
    const AlertButtons b = alertButtons(set);
    int result = b.results[0];
    if (!callOnMain([&] { result = showBox(title, text, b); }))
        printAlert(title, text);
    return result;
}

void setMessageBoxHook(std::function<int(const lang::String&, const lang::String&, int)> hook) {
    std::lock_guard<std::mutex> lock(s_hookMutex);
    s_hook = std::move(hook);
}

} // namespace sys
