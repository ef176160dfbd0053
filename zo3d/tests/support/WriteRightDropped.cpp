/*
 * Clears CAP_DAC_OVERRIDE from the calling thread's effective capabilities while the object lives,
 * saving the thread's whole capability set first and writing it back on destruction.
 */
#include "WriteRightDropped.h"

#include <stdexcept>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool setRights(__user_cap_data_struct* rights) {
    // Version 3 takes two data structs; pid 0 names the calling thread.
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capset, &header, rights) == 0;
}

} // namespace

WriteRightDropped::WriteRightDropped() : m_before() {
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    if (syscall(SYS_capget, &header, m_before) != 0)
        throw std::runtime_error("no capabilities");
    // Both saved structs are copied so every other right is passed back unchanged.
    __user_cap_data_struct rights[2] = {m_before[0], m_before[1]};
    rights[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    if (!setRights(rights))
        throw std::runtime_error("the right to write any file stays");
}

WriteRightDropped::~WriteRightDropped() {
    // The result is ignored, since a destructor has no way to report it.
    setRights(m_before);
}
