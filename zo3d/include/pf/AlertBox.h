#ifndef PF_ALERTBOX_H
#define PF_ALERTBOX_H

#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace pf {

class AlertBoxImpl;
class AlertBoxListener;

/** A modal alert. */
class AlertBox : public lang::Object {
public:
    AlertBox();
    ~AlertBox() override;

    /**
     * Shows the alert with a button set (0 Ok; 1 Ok, Cancel; 2 Abort, Retry,
     * Ignore; 3 Yes, No; 4 Retry, Cancel) and returns the answer (1 Ok,
     * 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No); the listener, if
     * any, hears it before show returns.
     */
    int show(const lang::String& title, const lang::String& message, int buttons, AlertBoxListener* listener);

private:
    lang::Ptr<AlertBoxImpl> m_impl;
};

} // namespace pf

#endif
