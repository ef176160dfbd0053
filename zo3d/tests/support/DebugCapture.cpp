/*
 * Collects lang::Debug capture text into one process-wide list guarded by a mutex. The constructor
 * empties the list and installs collect, and the destructor puts back the capture that was
 * installed before.
 */
#include "DebugCapture.h"

#include <mutex>

namespace {

std::vector<std::string> s_lines;
std::mutex s_mutex;  // lines may come from several threads

void collect(const char* text) {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_lines.push_back(text);
}

} // namespace

DebugCapture::DebugCapture() {
    s_lines.clear();
    m_previous = lang::Debug::setCapture(collect);
}

DebugCapture::~DebugCapture() {
    lang::Debug::setCapture(m_previous);
}

const std::vector<std::string>& DebugCapture::lines() const {
    return s_lines;
}

void DebugCapture::clear() {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_lines.clear();
}
