#ifndef LANG_MEMORYPOOL_H
#define LANG_MEMORYPOOL_H

#include <lang/Array.h>
#include <lang/Object.h>

namespace lang {

/**
 * Compacting arena of variable-sized blocks named by int handles. A block's
 * address changes when the pool compacts or grows, so clients look it up by
 * handle (get) every time they use it.
 *
 * Each block starts 4-byte aligned with an 8-byte header, the int 1 and the
 * int (data bytes + 8); the handle's address points past the header.
 */
class MemoryPool : public Object {
public:
    /** Orders handles by block address; free handles (null) come first. */
    class HandleSorter {
    public:
        explicit HandleSorter(const Array<char*>& blocks) : m_blocks(blocks) {}
        bool operator()(int a, int b) const;

    private:
        const Array<char*>& m_blocks;
    };

    /** maxSize 0 means no limit; name keeps at most 31 characters, null gives "". */
    MemoryPool(int initialSize, int maxSize, const char* name);

    /**
     * A new block of n data bytes: compacts, then grows (within the max size)
     * when the arena is too small.
     * @exception OutOfMemoryException when the block does not fit, or n is
     * negative or too large; the pool then keeps its blocks.
     */
    int allocate(int n);

    /** Releases a block; a free or unknown handle is ignored. */
    void unalloc(int handle);

    /** Moves the live blocks down to the arena start in address order, closing the gaps. */
    void compact();

    /**
     * Grows the arena to max(1.5 x size raised to a multiple of 16, n) bytes,
     * the growth part held within the max size. New bytes are zero; blocks
     * keep their offsets.
     */
    void resize(int n);

    /** The data of a live block, null for a free handle. */
    char* get(int handle) const { return m_blocks[handle]; }

    int blocksAllocated() const { return m_blocks.size() - m_freeHandles.size(); }
    int size() const { return m_memory.size(); }
    int used() const { return m_used; }
    int maxSize() const { return m_maxSize; }
    const char* name() const { return m_name; }

    void dump() const {}

private:
    static constexpr int HEADER_SIZE = 8;
    static constexpr int NAME_SIZE = 32;

    Array<char> m_memory;
    Array<char*> m_blocks;
    Array<int> m_freeHandles;
    int m_maxSize;
    int m_used;
    Array<int> m_scratch;
    char m_name[NAME_SIZE];

    bool fits(long long need) const { return m_used + need <= m_memory.size(); }
    int newHandle();
    static int blockSize(const char* data);
};

} // namespace lang

#endif
