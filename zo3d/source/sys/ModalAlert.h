#ifndef SYS_MODALALERT_H
#define SYS_MODALALERT_H

namespace sys {

/**
 * Open while a modal alert blocks the main thread (main thread only). The
 * main loop cannot read its stop flag then, so SIGINT, SIGTERM and SIGHUP end the
 * process at once; and a helper process forked meanwhile (SDL's X11 box
 * runs in one) dies with the game instead of keeping the display.
 */
class ModalAlertScope {
public:
    ModalAlertScope();
    ~ModalAlertScope();
    ModalAlertScope(const ModalAlertScope&) = delete;
    ModalAlertScope& operator=(const ModalAlertScope&) = delete;
};

/** Whether a ModalAlertScope is open; async-signal-safe. */
bool modalAlertOpen();

} // namespace sys

#endif
