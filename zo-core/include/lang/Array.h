#ifndef LANG_ARRAY_H
#define LANG_ARRAY_H

#include <lang/OutOfMemoryException.h>

#include <cassert>
#include <climits>
#include <cstdlib>
#include <new>
#include <utility>

namespace lang {

/**
 * Growable array owning its elements by value. Storage grows by doubling and
 * never shrinks; a slot that an element leaves is reset to T() at once, so an
 * array of Ptr releases its references as soon as elements go.
 */
template <class T>
class Array {
public:
    Array() : m_a(nullptr), m_size(0), m_cap(0) {}
    Array(const Array& other) : Array() { *this = other; }
    Array(Array&& other) noexcept : m_a(other.m_a), m_size(other.m_size), m_cap(other.m_cap) {
        other.m_a = nullptr;
        other.m_size = other.m_cap = 0;
    }
    ~Array() { deleteArray(m_a); }

    /** Copies element by element into the existing storage, which never shrinks. */
    Array& operator=(const Array& other) {
        if (this != &other) {
            resize(other.m_size, T());
            copy(m_a, other.m_a, m_size);
        }
        return *this;
    }

    Array& operator=(Array&& other) noexcept {
        std::swap(m_a, other.m_a);
        std::swap(m_size, other.m_size);
        std::swap(m_cap, other.m_cap);
        return *this;
    }

    T& operator[](int i) {
        assert(i >= 0 && i < m_size);
        return m_a[i];
    }
    const T& operator[](int i) const {
        assert(i >= 0 && i < m_size);
        return m_a[i];
    }

    int size() const { return m_size; }
    int capacity() const { return m_cap; }
    T* begin() { return m_a; }
    T* end() { return m_a + m_size; }
    const T* begin() const { return m_a; }
    const T* end() const { return m_a + m_size; }

    /** Appends a copy of x, which may be an element of this array. */
    void add(const T& x) {
        T item(x);
        if (m_size >= m_cap)
            setNewCapacity(m_size + 1);
        m_a[m_size++] = item;
    }

    /** Inserts a copy of x before index. */
    void add(int index, const T& x) {
        assert(index >= 0 && index <= m_size);
        T item(x);
        if (m_size >= m_cap)
            setNewCapacity(m_size + 1);
        rcopy(m_a + index + 1, m_a + index, m_size - index);
        m_a[index] = item;
        ++m_size;
    }

    /** Moves the later elements down by one, keeping their order. */
    void remove(int i) {
        assert(i >= 0 && i < m_size);
        copy(m_a + i, m_a + i + 1, m_size - i - 1);
        m_a[--m_size] = T();
    }

    /** Sets the size; new slots take fill, cut-off slots are reset to T(). */
    void resize(int n, const T& fill = T()) {
        T value(fill);
        if (n > m_cap)
            setNewCapacity(n);
        for (int i = m_size; i < n; ++i)
            m_a[i] = value;
        for (int i = n; i < m_size; ++i)
            m_a[i] = T();
        m_size = n;
    }

    void clear() { resize(0); }

    int indexOf(const T& x) const {
        for (int i = 0; i < m_size; ++i) {
            if (m_a[i] == x)
                return i;
        }
        return -1;
    }

    /**
     * Grows the storage to twice the capacity (at least 32 bytes' worth, and
     * at least n elements), moving the elements by assignment.
     */
    void setNewCapacity(int n) {
        const long long minimum = (32 + sizeof(T) - 1) / sizeof(T);
        long long cap = 2LL * m_cap;
        if (cap * static_cast<long long>(sizeof(T)) < 32)
            cap = minimum;
        if (cap < n)
            cap = n;
        if (cap > INT_MAX / static_cast<long long>(sizeof(T)))
            throw_OutOfMemoryException();
        T* a = newArray(static_cast<int>(cap));
        for (int i = 0; i < m_size; ++i) {
            a[i] = m_a[i];
            m_a[i] = T();
        }
        deleteArray(m_a);
        m_a = a;
        m_cap = static_cast<int>(cap);
    }

    static T* newArray(int n) {
        T* a = new (std::nothrow) T[n];
        if (!a)
            throw_OutOfMemoryException();
        return a;
    }

    /** Uninitialised storage for plain element types; release it with free. */
    static T* newArrayRaw(int n) {
        T* a = static_cast<T*>(std::malloc(static_cast<size_t>(n) * sizeof(T)));
        if (!a)
            throw_OutOfMemoryException();
        return a;
    }

    static void deleteArray(T* a) { delete[] a; }

    static void copy(T* dst, const T* src, int n) {
        for (int i = 0; i < n; ++i)
            dst[i] = src[i];
    }

    /** Copies back to front, for moving overlapping ranges up. */
    static void rcopy(T* dst, const T* src, int n) {
        for (int i = n - 1; i >= 0; --i)
            dst[i] = src[i];
    }

private:
    T* m_a;
    int m_size;
    int m_cap;
};

} // namespace lang

#endif
