/*
 * Hands out integer handles to blocks packed back to back in one growable byte array, each
 * 4-aligned behind a header that ends in its size. allocate appends at m_used, compacting and then
 * growing toward m_maxSize when space is short; unalloc reclaims space only for the last block.
 * compact and resize rewrite the pointers in m_blocks, so handles, not pointers, stay valid.
 */
#include <lang/MemoryPool.h>
#include <lang/Integer.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace lang {

namespace {

// Alignment slack (3) and one spare byte on top of the header.
const int ALLOCATION_OVERHEAD = 12;

int align4(int n) {
    return (n + 3) & ~3;
}

} // namespace

bool MemoryPool::HandleSorter::operator()(int a, int b) const {
    return std::less<char*>()(m_blocks[a], m_blocks[b]);
}

MemoryPool::MemoryPool(int initialSize, int maxSize, const char* name) :
    m_maxSize(Integer::MAX_VALUE),
    m_used(0) {
    resize(initialSize);
    // maxSize 0 means no limit; resize ran first, so initialSize is not capped by maxSize.
    if (maxSize != 0)
        m_maxSize = maxSize;
    std::strncpy(m_name, name ? name : "", NAME_SIZE - 1);
    m_name[NAME_SIZE - 1] = 0;
}

int MemoryPool::allocate(int n) {
    // Computed in long long so that n near INT_MAX cannot overflow before the check.
    const long long need = static_cast<long long>(n) + ALLOCATION_OVERHEAD;
    if (n < 0 || need > Integer::MAX_VALUE)
        throw_OutOfMemoryException();
    if (!fits(need)) {
        compact();
        if (!fits(need) && m_used + need <= m_maxSize)
            resize(static_cast<int>(std::min<long long>(m_memory.size() + need, m_maxSize)));
        if (!fits(need))
            throw_OutOfMemoryException();
    }

    const int handle = newHandle();
    m_used = align4(m_used);
    char* header = m_memory.begin() + m_used;
    const int words[2] = {1, n + HEADER_SIZE};
    std::memcpy(header, words, HEADER_SIZE);
    m_blocks[handle] = header + HEADER_SIZE;
    m_used += n + HEADER_SIZE;
    return handle;
}

void MemoryPool::unalloc(int handle) {
    if (handle < 0 || handle >= m_blocks.size() || !m_blocks[handle])
        return;
    char* data = m_blocks[handle];
    const int offset = static_cast<int>(data - m_memory.begin());
    const int dataEnd = offset - HEADER_SIZE + blockSize(data);
    // Both ends are aligned because m_used may already sit on the 4-aligned start of a freed later
    // block, just past this block's unaligned end.
    if (align4(dataEnd) == align4(m_used))
        m_used = offset - HEADER_SIZE;
    m_freeHandles.add(handle);
    m_blocks[handle] = nullptr;
}

void MemoryPool::compact() {
    m_scratch.resize(m_blocks.size());
    for (int i = 0; i < m_scratch.size(); ++i)
        m_scratch[i] = i;
    // Orders handles by block address, so blocks slide toward the front in memory order and
    // memmove never overwrites a block not yet moved.
    std::sort(m_scratch.begin(), m_scratch.end(), HandleSorter(m_blocks));

    m_used = 0;
    for (int handle : m_scratch) {
        char* data = m_blocks[handle];
        if (!data)
            continue;
        m_used = align4(m_used);
        const int size = blockSize(data);
        char* header = m_memory.begin() + m_used;
        std::memmove(header, data - HEADER_SIZE, size);
        m_blocks[handle] = header + HEADER_SIZE;
        m_used += size;
    }
}

void MemoryPool::resize(int n) {
    const long long size = m_memory.size();
    // Grows by about half, rounded up to 16: 100 bytes gives 160, then capped by m_maxSize but
    // never below n.
    const long long grown = ((3 * size + 1) / 2 + 15) & ~15LL;
    const long long target = std::max(std::min(grown, static_cast<long long>(m_maxSize)), static_cast<long long>(n));
    // A pool made larger than its max size must not lose blocks.
    if (target <= size)
        return;

    // Block pointers are saved as offsets and rebuilt after the resize, since the storage may
    // move.
    m_scratch.resize(m_blocks.size());
    for (int i = 0; i < m_blocks.size(); ++i)
        m_scratch[i] = m_blocks[i] ? static_cast<int>(m_blocks[i] - m_memory.begin()) : -1;
    m_memory.resize(static_cast<int>(target), 0);
    for (int i = 0; i < m_blocks.size(); ++i)
        m_blocks[i] = m_scratch[i] >= 0 ? m_memory.begin() + m_scratch[i] : nullptr;
}

int MemoryPool::newHandle() {
    if (m_freeHandles.size() > 0) {
        const int handle = m_freeHandles[m_freeHandles.size() - 1];
        m_freeHandles.remove(m_freeHandles.size() - 1);
        return handle;
    }
    m_blocks.add(nullptr);
    return m_blocks.size() - 1;
}

int MemoryPool::blockSize(const char* data) {
    int size;
    std::memcpy(&size, data - sizeof(int), sizeof(int));
    return size;
}

} // namespace lang
