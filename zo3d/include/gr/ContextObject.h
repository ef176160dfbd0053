#ifndef GR_CONTEXTOBJECT_H
#define GR_CONTEXTOBJECT_H

#include <lang/Object.h>
#include <lang/Ptr.h>

// glibc's <fcntl.h> defines LOCK_READ and LOCK_WRITE as macros under _GNU_SOURCE
// (which g++ always sets); they would turn the enumerators below into numbers.
#undef LOCK_READ
#undef LOCK_WRITE

namespace gr {

/**
 * Base of every resource a context creates. Callers bracket reads and
 * writes of an object's client-side data with lock and unlock, best
 * through the Lock scope object.
 */
class ContextObject : public lang::Object {
public:
    enum ClassId : int {
        CLASSID_PRIMITIVE = 0,
        CLASSID_SHADER = 1,
        CLASSID_TEXTURE = 2,
        CLASSID_CUBETEXTURE = 3,
        CLASSID_PALETTE = 4,
        CLASSID_IMAGE = 5,
    };

    /** A bit set. */
    enum LockType : int {
        LOCK_READ = 1,
        LOCK_WRITE = 2,
        LOCK_READWRITE = 3,
    };

    /**
     * Holds an object locked for its own lifetime and keeps it alive. The
     * destructor throws what unlock throws, unless another exception is
     * already unwinding the stack.
     */
    class Lock {
    public:
        /** When lock throws, the reference is dropped again and no unlock follows. */
        Lock(ContextObject* object, LockType type);
        ~Lock() noexcept(false);

        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        lang::Ptr<ContextObject> m_object;
        int m_uncaught;
    };

    explicit ContextObject(ClassId classId) : m_classId(classId) {}

    virtual void lock(LockType type) {}
    virtual void unlock() {}
    /** The lock types an object supports: every object reports both. */
    virtual int locked() const { return LOCK_READWRITE; }

    ClassId classId() const { return m_classId; }

private:
    ClassId m_classId;
};

} // namespace gr

#endif
