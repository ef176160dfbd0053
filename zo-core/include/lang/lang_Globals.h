#ifndef LANG_LANG_GLOBALS_H
#define LANG_LANG_GLOBALS_H

#include <thread>

namespace lang {

/**
 * The core library's process-wide state, kept in slot 1 of GlobalStorage:
 * the scratch arena behind ByteTempBuffer. The arena is a stack with
 * deferred release and has no lock; one thread at a time may use it (the
 * main thread at start-up, then the frame thread).
 */
class lang_Globals {
public:
    static const int DEFAULT_ARENA_SIZE = 65536;
    static const int MAX_SLOTS = 32;

    explicit lang_Globals(int size);
    ~lang_Globals();

    /** Replaces the globals with new ones holding an arena of size bytes. */
    static void init(int size = DEFAULT_ARENA_SIZE);
    /** Destroys the globals and empties slot 1. */
    static void cleanup();
    /** The globals, created with the default arena on first use. */
    static lang_Globals* get();

    /**
     * Takes size bytes (a multiple of 16) from the top of the arena and
     * stores the record index in *index. Returns null, taking nothing, when
     * the bytes or the records are exhausted.
     */
    char* take(int size, int* index);
    /** Frees the record; the top's free records then give their bytes back. */
    void release(int index);

    int used() const { return m_used; }
    int capacity() const { return m_capacity; }
    int slotCount() const { return m_slotCount; }

private:
    struct Slot {
        char* m_ptr; // null once released
        int m_size;
    };

    char* m_arena;
    int m_used;
    int m_capacity;
    Slot m_slots[MAX_SLOTS];
    int m_slotCount;
    std::thread::id m_owner; // debug check: the thread that filled a non-empty arena

    void checkOwner();

    lang_Globals(const lang_Globals&) = delete;
    lang_Globals& operator=(const lang_Globals&) = delete;
};

} // namespace lang

#endif
