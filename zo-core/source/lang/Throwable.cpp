/*
 * Builds throwables that log their formatted message when created and print that message to
 * standard output on request.
 */
#include <lang/Throwable.h>
#include <lang/Debug.h>

#include <cstdio>

namespace lang {

Throwable::Throwable(const Format& msg) : m_msg(msg) {
    Debug::printf("Created Throwable( \"%s\" )\n", m_msg.format().c_str());
}

void Throwable::showExceptionDialog() const {
    std::printf("EXCEPTION: %s\n", m_msg.format().c_str());
}

} // namespace lang
