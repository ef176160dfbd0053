/*
 * Reports one fixed language, en_EN, whatever the system is set to.
 */
#include "../LocaleImpl.h"

namespace pf {

lang::Array<lang::String> LocaleImpl::getPreferedLanguages() {
    lang::Array<lang::String> languages;
    languages.add("en_EN");
    return languages;
}

} // namespace pf
