/*
 * Hands out the platform's raw device identifier bytes, or a lowercase hex form of them.
 */
#include <pf/DeviceID.h>

#include "DeviceIDImpl.h"

namespace pf {

DeviceID::DeviceID() : m_impl(new DeviceIDImpl) {}

DeviceID::~DeviceID() = default;

lang::Array<char> DeviceID::getDeviceID() {
    return m_impl->getDeviceID();
}

lang::String DeviceID::getDeviceIDHash() {
    static const char DIGITS[] = "0123456789abcdef";
    lang::String hash;
    for (char c : m_impl->getDeviceID()) {
        const unsigned char b = static_cast<unsigned char>(c);
        // Each byte gives two digits, high nibble first: byte 0x3c gives "3c". An empty identifier
        // gives an empty string.
        hash.append(1, DIGITS[b >> 4]);
        hash.append(1, DIGITS[b & 15]);
    }
    return hash;
}

} // namespace pf
