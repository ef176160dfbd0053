#ifndef LANG_OBJECT_H
#define LANG_OBJECT_H

#include <atomic>

namespace lang {

/**
 * Base of every shared heap object. The reference count lives inside the
 * object, so a raw pointer can always be turned back into an owning Ptr.
 * The count is atomic because some objects (audio clips) are shared with
 * the audio feeder thread.
 */
class Object {
public:
    Object() : m_refs(0) {}
    /** A copy is a new object: its count starts at 0. */
    Object(const Object&) : m_refs(0) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    void addReference() { m_refs.fetch_add(1, std::memory_order_relaxed); }

    /** Drops one reference; the release that reaches 0 deletes the object. */
    void release() {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    int references() const { return m_refs.load(std::memory_order_relaxed); }

private:
    std::atomic<int> m_refs;
};

} // namespace lang

#endif
