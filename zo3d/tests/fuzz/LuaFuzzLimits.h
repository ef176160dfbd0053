#ifndef ZO_FUZZ_LUAFUZZLIMITS_H
#define ZO_FUZZ_LUAFUZZLIMITS_H

// Bounds for fuzzed Lua text: runaway loops end with an error after an
// instruction budget or a budget of processor time, and allocations beyond a
// cap, or past the bytes an input may allocate in all, fail as memory errors.
#include <lauxlib.h>
#include <lua.h>

#include <ctime>

namespace luafuzz {

const long INSTRUCTION_LIMIT = 2000000;
// Often enough that the steps between checks, each copying a megabyte, take milliseconds.
const int INSTRUCTIONS_PER_HOOK = 100;
const long long ALLOCATION_CAP = 64 * 1024 * 1024;
// A step may copy megabytes: steps alone bound no time.
const long long ALLOCATED_PER_INPUT = 32 * 1024 * 1024;
// Nor do steps and bytes together: under the sanitizer a step that allocates costs a microsecond
// or more, and the instruction budget of such steps took seconds.
const std::clock_t PROCESSOR_TIME_PER_INPUT = CLOCKS_PER_SEC / 2;

inline long sm_instructions = 0;
inline long long sm_allocated = 0;
inline std::clock_t sm_deadline = 0;

inline void countInstructions(lua_State* L, lua_Debug*) {
    sm_instructions += INSTRUCTIONS_PER_HOOK;
    if (sm_instructions > INSTRUCTION_LIMIT)
        luaL_error(L, "instruction limit reached");
    if (std::clock() > sm_deadline)
        luaL_error(L, "time limit reached");
}

/**
 * The interpreter's allocator with a cap on the bytes allocated since it was
 * installed (net of frees, which may include earlier blocks).
 */
class CappedAllocator {
public:
    explicit CappedAllocator(lua_State* L) : m_inUse(0) {
        m_original = lua_getallocf(L, &m_originalData);
        lua_setallocf(L, allocate, this);
    }

private:
    lua_Alloc m_original;
    void* m_originalData;
    long long m_inUse;

    static void* allocate(void* data, void* block, size_t oldSize, size_t newSize) {
        CappedAllocator* self = static_cast<CappedAllocator*>(data);
        long long growth = static_cast<long long>(newSize) - static_cast<long long>(oldSize);
        if (growth > 0 && (self->m_inUse + growth > ALLOCATION_CAP || sm_allocated + growth > ALLOCATED_PER_INPUT))
            return nullptr;
        void* result = self->m_original(self->m_originalData, block, oldSize, newSize);
        if (result || newSize == 0)
            self->m_inUse += growth;
        if (result && growth > 0)
            sm_allocated += growth;
        return result;
    }
};

/** Bounds the interpreter for the rest of the run (the allocator lives as long). */
inline void limit(lua_State* L) {
    new CappedAllocator(L);
    lua_sethook(L, countInstructions, LUA_MASKCOUNT, INSTRUCTIONS_PER_HOOK);
}

/** A fresh budget of instructions, of bytes allocated and of time, as each input starts. */
inline void resetBudget() {
    sm_instructions = 0;
    sm_allocated = 0;
    sm_deadline = std::clock() + PROCESSOR_TIME_PER_INPUT;
}

} // namespace luafuzz

#endif
