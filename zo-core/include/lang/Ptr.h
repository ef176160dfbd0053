#ifndef LANG_PTR_H
#define LANG_PTR_H

#include <utility>

namespace lang {

/** Intrusive smart pointer owning one reference of a lang::Object. */
template <class T>
class Ptr {
public:
    Ptr() : m_o(nullptr) {}
    Ptr(T* o) : m_o(o) { if (m_o) m_o->addReference(); }
    Ptr(const Ptr& other) : Ptr(other.m_o) {}
    /** Moves the reference: no count changes. */
    Ptr(Ptr&& other) noexcept : m_o(other.m_o) { other.m_o = nullptr; }
    template <class U>
    Ptr(const Ptr<U>& other) : Ptr(other.ptr()) {}
    ~Ptr() { if (m_o) m_o->release(); }

    /** Takes the new reference before dropping the old one, so self-assignment is safe. */
    Ptr& operator=(T* o) {
        if (o) o->addReference();
        if (m_o) m_o->release();
        m_o = o;
        return *this;
    }
    Ptr& operator=(const Ptr& other) { return *this = other.m_o; }
    Ptr& operator=(Ptr&& other) noexcept {
        std::swap(m_o, other.m_o);
        return *this;
    }

    T* operator->() const { return m_o; }
    T& operator*() const { return *m_o; }
    operator T*() const { return m_o; }
    T* ptr() const { return m_o; }

private:
    T* m_o;
};

} // namespace lang

#endif
