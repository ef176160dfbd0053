#include <sys/MessageBox.h>

#include "DisplayConnection.h"
#include "ModalAlert.h"
#include "Video.h"

#include <lang/EndRequest.h>
#include <sys/MainLoop.h>
#include <sys/Window.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace sys {

namespace {

std::mutex s_hookMutex;
std::function<int(const lang::String&, const lang::String&, int)> s_hook;

// A headless run never blocks on an alert: it goes to standard error instead.
void printAlert(const lang::String& title, const lang::String& text) {
    std::fprintf(stderr, "ALERT: %s: %s\n", title.c_str(), text.c_str());
}

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t charCount(const std::string& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !isContinuationByte(c); }));
}

// The bytes of the first chars characters of s.
size_t prefixBytes(const std::string& s, size_t chars) {
    size_t n = 0;
    for (size_t at = 0; at < s.size(); ++at) {
        if (!isContinuationByte(s[at]) && n++ == chars)
            return at;
    }
    return s.size();
}

// Where a word longer than a line is cut: after a slash in the line's second half, else at its end.
size_t cutPoint(const std::string& word, size_t columns) {
    const size_t end = prefixBytes(word, columns);
    const size_t slash = word.rfind('/', end - 1);
    return slash != std::string::npos && slash + 1 > end / 2 ? slash + 1 : end;
}

void wrapParagraph(const std::string& paragraph, size_t columns, std::vector<std::string>& lines) {
    std::string line;
    size_t used = 0;
    for (size_t start = 0; start <= paragraph.size();) {
        size_t end = paragraph.find(' ', start);
        if (end == std::string::npos)
            end = paragraph.size();
        std::string word = paragraph.substr(start, end - start);
        start = end + 1;
        if (word.empty())
            continue;
        size_t n = charCount(word);
        if (used > 0 && used + 1 + n <= columns) {
            line += ' ';
            line += word;
            used += 1 + n;
            continue;
        }
        if (used > 0)
            lines.push_back(line);
        for (; n > columns; n = charCount(word)) {
            const size_t cut = cutPoint(word, columns);
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        line = word;
        used = n;
    }
    lines.push_back(line);
}

// SDL's X11 box does not wrap and sizes itself to its longest line. Its 12-point font stays under 11
// pixels a character and 16 a line; its margins and button row take 120 pixels of the height. The
// box keeps a fifth of the screen free, and lines stay short enough to read (72 characters).
constexpr int GLYPH_WIDTH = 11;
constexpr int LINE_HEIGHT = 16;
constexpr int BOX_CHROME_HEIGHT = 120;

// Laid out for the screen under the box, as if it were 800x600 while nothing says.
lang::String boxBody(const lang::String& title, const lang::String& text) {
    WindowRect area;
    usableArea(&area);
    if (area.width <= 0 || area.height <= 0)
        area = {0, 0, 800, 600};
    const int columns = std::clamp(area.width * 4 / 5 / GLYPH_WIDTH, 20, 72);
    const int rows = std::max((area.height * 4 / 5 - BOX_CHROME_HEIGHT) / LINE_HEIGHT, 3);
    // A window manager shows the title over the box.
    return alertBody(title, text, !displayHasWindowManager(), columns, rows);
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
    const lang::String body = boxBody(title, text);
    SDL_MessageBoxData data = {};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = alertOwner();
    data.title = title.c_str();
    data.message = body.c_str();
    data.numbuttons = b.count;
    data.buttons = buttons;
    int id = -1;
    int shown;
    {
        ModalAlertScope modal;
        // Nobody waits to click through an exit a signal asked for (a logout sends one SIGTERM, then
        // SIGKILL), nor sees a box without a display: its failures are on standard error already.
        // A signal from now on ends the box.
        if (lang::EndRequest::isSet())
            return b.escapeResult;
        shown = SDL_ShowMessageBox(&data, &id);
    }
    if (shown != 0) {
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
    default: b = {1, {"Ok"}, {1}, 1}; break;
    }
    return b;
}

lang::String alertBody(const lang::String& title, const lang::String& text, bool titleInBody, int columns, int rows) {
    const size_t width = static_cast<size_t>(std::max(columns, 4));
    std::string all(text.c_str(), text.length());
    if (titleInBody)
        all = std::string(title.c_str(), title.length()) + "\n\n" + all;
    std::vector<std::string> lines;
    for (size_t start = 0; start <= all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        wrapParagraph(all.substr(start, end - start), width, lines);
        start = end + 1;
    }
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    if (lines.size() > static_cast<size_t>(std::max(rows, 1))) {
        lines.resize(std::max(rows, 1));
        std::string& last = lines.back();
        last.erase(prefixBytes(last, width - 3));
        last += "...";
    }
    std::string out;
    for (const std::string& line : lines) {
        if (!out.empty())
            out += '\n';
        out += line;
    }
    return lang::String().assign(out.c_str(), static_cast<unsigned>(out.size()));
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
