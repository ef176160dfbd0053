#ifndef PF_LOCALE_H
#define PF_LOCALE_H

#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace pf {

class LocaleImpl;

/** The user's languages. */
class Locale : public lang::Object {
public:
    Locale();
    ~Locale() override;

    /** Language codes such as "en_EN", most preferred first. */
    lang::Array<lang::String> getPreferedLanguages();

private:
    lang::Ptr<LocaleImpl> m_impl;
};

} // namespace pf

#endif
