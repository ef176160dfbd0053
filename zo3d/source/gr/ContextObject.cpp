#include <gr/ContextObject.h>

#include "DestructorCall.h"

namespace gr {

ContextObject::Lock::Lock(ContextObject* object, LockType type)
    : m_object(object), m_uncaught(std::uncaught_exceptions()) {
    object->lock(type); // when this throws, m_object's destructor drops the reference
}

ContextObject::Lock::~Lock() noexcept(false) {
    // m_object releases after the body, also when unlock throws.
    destructorCall(m_uncaught, "unlock", [this] { m_object->unlock(); });
}

} // namespace gr
