/*
 * Declares the platform half behind DeviceID, which returns the identifier as raw bytes.
 */
#ifndef PF_DEVICEIDIMPL_H
#define PF_DEVICEIDIMPL_H

#include <lang/Array.h>
#include <lang/Object.h>

namespace pf {

class DeviceIDImpl : public lang::Object {
public:
    lang::Array<char> getDeviceID();
};

} // namespace pf

#endif
