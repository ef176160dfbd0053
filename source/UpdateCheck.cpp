#include "UpdateCheck.h"

#include <lang/Functor.h>
#include <lang/Ptr.h>
#include <lang/Thread.h>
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

/** A version as the game shows it: digits and dots, or nothing when the reply named none. */
bool isVersionText(std::string_view text) {
    return text.size() <= UpdateCheck::MAX_VERSION &&
           std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

} // namespace

UpdateCheck::UpdateCheck() = default;

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::release() {
    m_running = nullptr;
    m_waiting = nullptr;
    m_latest = nullptr;
}

void UpdateCheck::request(const lang::String& version) {
    const std::string host = hasOverride ? hostOverride() : std::string(ZO_UPDATE_HOST);
    std::shared_ptr<Job> job = std::make_shared<Job>();
    if (!host.empty()) {
        job->url = "http://";
        job->url += host.c_str();
        job->url += "/drm/checklatest.php?version=";
        job->url += version;
        job->url += "&debugVersion=1.1.0";
    }
    m_latest = job;
    enqueue(job);
}

void UpdateCheck::startIdle() {
    // An idle worker changes nothing a request waiting in line would miss.
    if (!m_waiting)
        enqueue(std::make_shared<Job>());
}

void UpdateCheck::enqueue(const std::shared_ptr<Job>& job) {
    m_waiting = job;
    startWaiting();
}

void UpdateCheck::startWaiting() {
    if (!m_waiting || (m_running && !m_running->finished.load(std::memory_order_acquire)))
        return;
    // The thread holds the job, so a worker let go can still finish; nothing joins it.
    lang::Ptr<lang::Thread> worker = new lang::Thread(lang::Functor(&Job::run, m_waiting.get(), m_waiting), false);
    m_running = m_waiting;
    m_waiting = nullptr;
}

bool UpdateCheck::take(Reply* reply) {
    startWaiting();
    if (!m_latest || !m_latest->received.load(std::memory_order_acquire))
        return false;
    *reply = m_latest->reply;
    m_latest = nullptr;
    return true;
}

bool UpdateCheck::busy() const {
    return m_waiting || (m_running && !m_running->finished.load(std::memory_order_acquire));
}

void UpdateCheck::Job::run(std::shared_ptr<Job> /*self*/) {
    // Anything thrown on the way (connection, header, time) means no result.
    try {
        if (url.length() > 0) {
            const long long deadline = nowMs() + TIME_LIMIT_MS;
            net::HttpFileInputStream in(url, "");
            lang::String body;
            // The frame reads reply only once received is set, and it is clear here.
            if (readBody(in.statusCode(), in.available(), in, deadline, &body) &&
                parseBody(body.c_str(), body.length(), &reply))
                received.store(true, std::memory_order_release);
        }
    } catch (...) {
    }
    finished.store(true, std::memory_order_release);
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
    // The peer's text is shown and opened, never interpreted: only a plain
    // version and a web address of sane length go through.
    if (!isVersionText(latest) || url.size() > MAX_URL || (!url.empty() && !sys::isOpenableUrl(url)))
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
