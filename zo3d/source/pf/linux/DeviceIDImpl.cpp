#include "../DeviceIDImpl.h"

namespace pf {

// One identifier for every desktop machine: nothing about the machine is sent.
lang::Array<char> DeviceIDImpl::getDeviceID() {
    static const unsigned char ID[16] = {0x7a, 0x6f, 0x2d, 0x64, 0x65, 0x73, 0x6b, 0x74,
                                         0x6f, 0x70, 0x2d, 0x69, 0x64, 0x00, 0x01, 0xfe};
    lang::Array<char> bytes;
    for (unsigned char b : ID)
        bytes.add(static_cast<char>(b));
    return bytes;
}

} // namespace pf
