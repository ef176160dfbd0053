/*
 * Declares the platform half behind AlertBox: show returns the result code that AlertBox passes
 * on.
 */
#ifndef PF_ALERTBOXIMPL_H
#define PF_ALERTBOXIMPL_H

#include <lang/Object.h>
#include <lang/String.h>

namespace pf {

class AlertBoxImpl : public lang::Object {
public:
    int show(const lang::String& title, const lang::String& message, int buttons);
};

} // namespace pf

#endif
