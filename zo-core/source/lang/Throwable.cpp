#include <lang/Throwable.h>
#include <lang/Debug.h>

#include <cstdio>

namespace lang {

Throwable::Throwable(const Format& msg) : m_msg(msg) {
    char text[256];
    m_msg.format(text, sizeof(text));
    Debug::printf("Created Throwable( \"%s\" )\n", text);
}

void Throwable::showExceptionDialog() const {
    std::printf("EXCEPTION: %s\n", m_msg.format().c_str());
}

} // namespace lang
