/*
 * Owns a fixed scratch arena that hands out blocks in stack order, reached through GlobalStorage
 * and created on first use by get. take bumps the used count and records each block in a slot;
 * release marks a slot free and, when it is the newest, gives back that block and any freed blocks
 * below it.
 */
#include <lang/lang_Globals.h>
#include <lang/Array.h>
#include <lang/GlobalStorage.h>

#include <cassert>
#include <cstdlib>

namespace lang {

lang_Globals::lang_Globals(int size)
    : m_arena(Array<char>::newArrayRaw(size)), m_used(0), m_capacity(size), m_slots(), m_slotCount(0) {}

lang_Globals::~lang_Globals() {
    std::free(m_arena);
}

void lang_Globals::init(int size) {
    cleanup();
    GlobalStorage::sm_instance.m_langGlobals = new lang_Globals(size);
}

void lang_Globals::cleanup() {
    delete GlobalStorage::sm_instance.m_langGlobals;
    GlobalStorage::sm_instance.m_langGlobals = nullptr;
}

lang_Globals* lang_Globals::get() {
    if (!GlobalStorage::sm_instance.m_langGlobals)
        init();
    return GlobalStorage::sm_instance.m_langGlobals;
}

void lang_Globals::checkOwner() {
#ifndef NDEBUG
    if (m_slotCount == 0)
        m_owner = std::this_thread::get_id();
    assert(m_owner == std::this_thread::get_id() && "scratch arena used by two threads at once");
#endif
}

char* lang_Globals::take(int size, int* index) {
    if (m_slotCount >= MAX_SLOTS || size > m_capacity - m_used)
        return nullptr;
    checkOwner();
    char* p = m_arena + m_used;
    m_used += size;
    *index = m_slotCount++;
    m_slots[*index] = {p, size};
    return p;
}

void lang_Globals::release(int index) {
    checkOwner();
    m_slots[index].m_ptr = nullptr;
    if (index != m_slotCount - 1)
        return;
    // Example: take 10 bytes as slot 0 and 20 as slot 1; releasing slot 0 reclaims nothing, then
    // releasing slot 1 pops both and returns m_used to 0.
    while (m_slotCount > 0 && !m_slots[m_slotCount - 1].m_ptr)
        m_used -= m_slots[--m_slotCount].m_size;
}

} // namespace lang
