/*
 * Lends a scratch byte block sized up to a multiple of 16, first from lang_Globals' take and else
 * from 16-aligned heap memory; m_index marks which, so the destructor frees or releases it
 * accordingly.
 */
#include <lang/ByteTempBuffer.h>
#include <lang/OutOfMemoryException.h>
#include <lang/lang_Globals.h>

#include <climits>
#include <cstdlib>

namespace lang {

ByteTempBuffer::ByteTempBuffer() : m_ptr(nullptr), m_index(0) {}

ByteTempBuffer::ByteTempBuffer(int n) : ByteTempBuffer() {
    if (n > INT_MAX - 15)
        throw_OutOfMemoryException();
    // Rounds up: n=20 gives 32, n=16 stays 16, and n<=0 gives 0.
    const int size = (n > 0 ? n + 15 : 0) & ~15;
    m_ptr = lang_Globals::get()->take(size, &m_index);
    if (m_ptr)
        return;
    // aligned_alloc wants a size that is a multiple of the alignment and not 0.
    m_ptr = static_cast<char*>(std::aligned_alloc(16, size > 0 ? size : 16));
    if (!m_ptr)
        throw_OutOfMemoryException();
    m_index = HEAP;
}

ByteTempBuffer::~ByteTempBuffer() {
    if (!m_ptr)
        return;
    if (m_index == HEAP)
        std::free(m_ptr);
    else
        lang_Globals::get()->release(m_index);
}

} // namespace lang
