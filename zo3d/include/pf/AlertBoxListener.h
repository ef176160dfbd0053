#ifndef PF_ALERTBOXLISTENER_H
#define PF_ALERTBOXLISTENER_H

namespace pf {

class AlertBox;

/** Told which button closed an alert box. */
class AlertBoxListener {
public:
    virtual ~AlertBoxListener() = default;
    virtual void onAlertBoxClosed(AlertBox* box, int result) = 0;
};

} // namespace pf

#endif
