/*
 * Passes the platform's list of preferred language codes straight to the caller.
 */
#include <pf/Locale.h>

#include "LocaleImpl.h"

namespace pf {

Locale::Locale() : m_impl(new LocaleImpl) {}

Locale::~Locale() = default;

lang::Array<lang::String> Locale::getPreferedLanguages() {
    return m_impl->getPreferedLanguages();
}

} // namespace pf
