/*
 * Declares the platform half behind Locale, which returns the preferred languages as an array of
 * strings.
 */
#ifndef PF_LOCALEIMPL_H
#define PF_LOCALEIMPL_H

#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/String.h>

namespace pf {

class LocaleImpl : public lang::Object {
public:
    lang::Array<lang::String> getPreferedLanguages();
};

} // namespace pf

#endif
