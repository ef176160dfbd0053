/*
 * Opens URLs through the platform object. Requests to send an SMS, open a program or open anything
 * else do nothing here and report failure by returning false.
 */
#include <pf/Launcher.h>

#include "LauncherImpl.h"

namespace pf {

Launcher::Launcher() : m_impl(new LauncherImpl) {}

Launcher::~Launcher() = default;

bool Launcher::openURL(const lang::String& url) {
    return m_impl->openURL(url);
}

bool Launcher::openSMS(const lang::String&, const lang::String&, const lang::String&, const lang::String&) {
    return false;
}

bool Launcher::openProgram(const lang::String&) {
    return false;
}

bool Launcher::open(const lang::String&) {
    return false;
}

} // namespace pf
