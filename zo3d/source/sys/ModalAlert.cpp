#include "ModalAlert.h"

#include <csignal>
#include <mutex>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace sys {

namespace {

volatile std::sig_atomic_t s_open = 0;
// The game's pid as the helper sees its parent.
volatile pid_t s_parent = 0;

// In a child forked while an alert is open: it goes when the game goes, however the game ends.
void onForkChild() {
    if (!s_open)
        return;
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The game may have died before the request took.
    if (getppid() != s_parent)
        _exit(1);
}

} // namespace

ModalAlertScope::ModalAlertScope() {
    // A fork handler cannot be taken back: it is registered once and acts only while a scope is open.
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, &onForkChild); });
    s_parent = getpid();
    s_open = 1;
}

ModalAlertScope::~ModalAlertScope() {
    s_open = 0;
}

bool modalAlertOpen() {
    return s_open != 0;
}

} // namespace sys
