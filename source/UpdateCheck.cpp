#include "UpdateCheck.h"

#include <lang/Functor.h>
#include <net/HttpFileInputStream.h>
#include <sys/OpenableUrl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Set by the build (GAME_UPDATE_HOST); empty: no request leaves the machine.
#ifndef ZO_UPDATE_HOST
#define ZO_UPDATE_HOST ""
#endif

std::string& hostOverride() {
    static std::string host;
    return host;
}

bool hasOverride = false;

/** The value of a part: after its first "=" up to the next "=", or "" without one. */
std::string_view valueOf(std::string_view part, std::string_view* name) {
    const size_t eq = part.find('=');
    if (eq == std::string_view::npos) {
        *name = part;
        return {};
    }
    *name = part.substr(0, eq);
    const std::string_view rest = part.substr(eq + 1);
    return rest.substr(0, rest.find('='));
}

} // namespace

UpdateCheck::UpdateCheck() : m_received(false) {
}

UpdateCheck::~UpdateCheck() {
    release();
}

void UpdateCheck::release() {
    m_worker = nullptr;
}

void UpdateCheck::request(const lang::String& version) {
    release();
    m_received.store(false, std::memory_order_relaxed);
    const std::string host = hasOverride ? hostOverride() : std::string(ZO_UPDATE_HOST);
    lang::String url;
    if (!host.empty()) {
        url = "http://";
        url += host.c_str();
        url += "/drm/checklatest.php?version=";
        url += version;
        url += "&debugVersion=1.1.0";
    }
    m_worker = new lang::Thread(lang::Functor(&UpdateCheck::run, this, url), true);
}

void UpdateCheck::startIdle() {
    release();
    m_worker = new lang::Thread(lang::Functor(&UpdateCheck::idle), true);
}

bool UpdateCheck::take(Reply* reply) {
    if (!m_received.load(std::memory_order_acquire))
        return false;
    *reply = m_reply;
    m_received.store(false, std::memory_order_relaxed);
    return true;
}

void UpdateCheck::idle() {
}

void UpdateCheck::run(lang::String url) {
    if (url.length() == 0)
        return;
    // Anything thrown on the way (connection, header, time) means no result.
    try {
        const long long deadline = nowMs() + TIME_LIMIT_MS;
        net::HttpFileInputStream in(url, "");
        lang::String body;
        // The frame reads m_reply only while the flag is set, and it is clear here.
        if (!readBody(in.statusCode(), in.available(), in, deadline, &body) ||
            !parseBody(body.c_str(), body.length(), &m_reply))
            return;
        m_received.store(true, std::memory_order_release);
    } catch (...) {
    }
}

bool UpdateCheck::readBody(int status, int announced, io::InputStream& body, long long deadlineMs,
                           lang::String* text) {
    if (status != 200 || announced > MAX_BODY || announced < -1)
        return false;
    // One byte per call: a read keeps receiving until it has every byte asked
    // for, so a bigger request would let a trickling peer hold the worker.
    const int limit = announced < 0 ? MAX_BODY + 1 : announced;
    char buffer[MAX_BODY + 2];
    int size = 0;
    while (size < limit) {
        if (nowMs() > deadlineMs)
            return false;
        if (body.read(buffer + size, 1) != 1)
            break;
        ++size;
    }
    if (size > MAX_BODY || (announced >= 0 && size < announced))
        return false;
    buffer[size] = 0;
    *text = buffer;
    return true;
}

bool UpdateCheck::parseBody(const char* text, int size, Reply* reply) {
    const std::string_view body(text, size > 0 ? static_cast<size_t>(size) : 0);
    size_t parts = 1;
    for (char c : body)
        parts += c == '&';
    if (parts % 4 != 0)
        return false; // "Malformed response"
    std::string_view latest, url;
    bool hasLatest = false, hasUrl = false;
    size_t begin = 0;
    for (;;) {
        const size_t end = std::min(body.find('&', begin), body.size());
        std::string_view name;
        const std::string_view value = valueOf(body.substr(begin, end - begin), &name);
        if (name == "latest") {
            latest = value;
            hasLatest = true;
        } else if (name == "url") {
            url = value;
            hasUrl = true;
        }
        if (end == body.size())
            break;
        begin = end + 1;
    }
    // The scripts may open the address: only a web address goes through.
    if (!url.empty() && !sys::isOpenableUrl(url))
        return false;
    if (hasLatest)
        reply->latest.assign(latest.data(), static_cast<unsigned>(latest.size()));
    if (hasUrl)
        reply->url.assign(url.data(), static_cast<unsigned>(url.size()));
    return true;
}

void UpdateCheck::setHostOverride(const char* host) {
    hostOverride() = host ? host : "";
    hasOverride = host != nullptr;
}

long long UpdateCheck::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
