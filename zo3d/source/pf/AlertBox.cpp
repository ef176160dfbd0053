/*
 * Shows an alert through the platform object, then tells the listener (if one is given) the chosen
 * result before returning that same result.
 */
#include <pf/AlertBox.h>

#include "AlertBoxImpl.h"

#include <pf/AlertBoxListener.h>

namespace pf {

AlertBox::AlertBox() : m_impl(new AlertBoxImpl) {}

AlertBox::~AlertBox() = default;

int AlertBox::show(const lang::String& title, const lang::String& message, int buttons, AlertBoxListener* listener) {
    const int result = m_impl->show(title, message, buttons);
    if (listener)
        listener->onAlertBoxClosed(this, result);
    return result;
}

} // namespace pf
