#ifndef PF_DEVICEID_H
#define PF_DEVICEID_H

#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace pf {

class DeviceIDImpl;

/** An identifier of the machine: the desktop's is one fixed value. */
class DeviceID : public lang::Object {
public:
    DeviceID();
    ~DeviceID() override;

    /** The 16 bytes of the identifier. */
    lang::Array<char> getDeviceID();
    /** The identifier as 32 lowercase hexadecimal digits, byte by byte. */
    lang::String getDeviceIDHash();

private:
    lang::Ptr<DeviceIDImpl> m_impl;
};

} // namespace pf

#endif
