#ifndef LUA_SAVEDTABLEREADER_H
#define LUA_SAVEDTABLEREADER_H

#include <lang/String.h>

#include <cstddef>

namespace lua {

class LuaTable;

/**
 * Reads a saved table's text (what LuaTable::write gives) as data only. The
 * text is compiled and runs in an interpreter of its own that has no library, no
 * metatable and nothing but the table it fills, bounded in instructions and memory,
 * and in time from its first byte to its last.
 * Then only plain values reach the target: strings, finite numbers, booleans
 * and tables of them, as deep, as many and as long as a save holds. A text that fails
 * any of that gives nothing at all.
 */
class SavedTableReader {
public:
    /** Far beyond what any saved table needs to run, far below a noticeable wait. */
    static constexpr int MAX_INSTRUCTIONS = 1000000;
    /**
     * The processor time the text may take, compiling included, for steps that copy megabytes
     * without allocating (a comparison, a concatenation made before) and compiler steps that grow
     * with what came before (a long chain of "or"): a saved table takes a few milliseconds,
     * what the other bounds allow well under it, even under a sanitizer on a busy machine.
     */
    static constexpr int MAX_MILLIS = 2000;
    /** The most memory the text's interpreter may hold: a saved table takes a few kilobytes. */
    static constexpr size_t MAX_MEMORY = 16u << 20;
    /**
     * The bytes it may allocate in all, twice what it may hold: tables and buffers that grow
     * stay within it, while a text that builds a string of megabytes step after step, a few
     * bytes of text doing minutes of copying, passes it within a few dozen steps.
     */
    static constexpr size_t MAX_ALLOCATED = 2 * MAX_MEMORY;
    /** Nesting levels and values copied into the target: far more than a save holds. */
    static constexpr int MAX_DEPTH = 32;
    static constexpr int MAX_VALUES = 100000;
    /**
     * Bytes of the strings copied into the target, each reference counted: no more
     * than a saved file holds, however often the text refers to one string.
     */
    static constexpr size_t MAX_STRING_BYTES = 1u << 20;

    /**
     * ending, when given, is asked during a read whether to cut it short (the program is ending);
     * maxMillis is the processor time a read may take, compiling included.
     */
    explicit SavedTableReader(bool (*ending)() = nullptr, int maxMillis = MAX_MILLIS);

    /**
     * Sets the text's entries in table (existing entries stay unless the text
     * assigns them). False, with the table untouched and failure() saying why,
     * when the text is no saved table. Messages name the text name.
     */
    bool read(const char* text, size_t size, const lang::String& name, LuaTable& table);

    /** Why the last read gave nothing; empty after one that succeeded. */
    const lang::String& failure() const { return m_failure; }
    /** The most memory the text's interpreter held during the last read. */
    size_t peakMemory() const { return m_peak; }
    /** Whether the last read gave nothing because ending() said so: it says nothing of the text. */
    bool cutShort() const { return m_cutShort; }

private:
    bool (*m_ending)();
    int m_maxMillis;
    lang::String m_failure;
    size_t m_peak;
    bool m_cutShort;
};

} // namespace lua

#endif
