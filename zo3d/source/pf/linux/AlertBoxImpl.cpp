/*
 * Shows the alert with sys::messageBox and returns whatever code it gives.
 */
#include "../AlertBoxImpl.h"

#include <sys/MessageBox.h>

namespace pf {

int AlertBoxImpl::show(const lang::String& title, const lang::String& message, int buttons) {
    return sys::messageBox(title, message, buttons);
}

} // namespace pf
