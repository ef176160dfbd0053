#include "DebugCapture.h"

namespace {

std::vector<std::string> s_lines;

void collect(const char* text) {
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
