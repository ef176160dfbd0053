#include <lua/SavedTableReader.h>

#include <lua/LuaStackRestore.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>

#include <lang/Format.h>

#include <lauxlib.h>
#include <lua.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <time.h>

namespace lua {

namespace {

/** The processor time this thread has taken, in milliseconds. */
double threadMillis() {
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

/**
 * What the text may spend: memory, held and allocated in all, through the allocator, which
 * refuses what would pass either cap; time, from the text's first byte, through the compiler's
 * reader and the count hook, which also end the read when told to; instructions through the hook.
 */
struct Budget {
    /** Often enough that a hundred instructions, each copying megabytes, stay far below the time cap. */
    static constexpr int INSTRUCTIONS_PER_CHECK = 100;

    size_t used = 0;
    size_t peak = 0;
    size_t allocated = 0;
    int instructions = 0;
    double deadline = 0;
    bool (*ending)() = nullptr;
    bool cutShort = false;

    static Budget* of(lua_State* L) {
        void* data = nullptr;
        lua_getallocf(L, &data);
        return static_cast<Budget*>(data);
    }

    static void* allocate(void* data, void* block, size_t oldSize, size_t newSize) {
        Budget* self = static_cast<Budget*>(data);
        if (newSize == 0) {
            std::free(block);
            self->used -= oldSize;
            return nullptr;
        }
        const size_t growth = newSize > oldSize ? newSize - oldSize : 0;
        if (self->used + growth > SavedTableReader::MAX_MEMORY ||
            self->allocated + growth > SavedTableReader::MAX_ALLOCATED)
            return nullptr;
        void* moved = std::realloc(block, newSize);
        if (moved) {
            self->used = self->used - oldSize + newSize;
            self->peak = std::max(self->peak, self->used);
            self->allocated += growth;
        }
        return moved;
    }

    /** Ends the read with an error when the program ends or the time is up. */
    void check(lua_State* L) {
        if (ending && ending()) {
            cutShort = true;
            luaL_error(L, "cut short as the game ends");
        }
        if (threadMillis() > deadline)
            luaL_error(L, "time limit reached");
    }

    // One instruction may copy megabytes (a concatenation, a comparison): counting them
    // alone bounds no time.
    static void count(lua_State* L, lua_Debug*) {
        Budget* self = of(L);
        self->instructions += INSTRUCTIONS_PER_CHECK;
        if (self->instructions >= SavedTableReader::MAX_INSTRUCTIONS)
            luaL_error(L, "instruction limit reached");
        self->check(L);
    }
};

/**
 * The message's first line, cut after about 200 bytes, with control bytes as "\ddd": it may
 * quote the text read, a megabyte long or full of terminal escapes.
 */
lang::String oneLine(const char* message, size_t length) {
    const size_t MAX_SHOWN = 200;
    const size_t MAX_CONTINUATION = 3;
    std::string shown;
    size_t i = 0;
    // A cut never splits a character: up to three continuation bytes follow their first byte.
    for (; i < length && message[i] != '\n'; ++i) {
        const unsigned char c = static_cast<unsigned char>(message[i]);
        if (shown.size() >= MAX_SHOWN && ((c & 0xC0) != 0x80 || shown.size() >= MAX_SHOWN + MAX_CONTINUATION))
            break;
        if (c < 0x20 || c == 0x7F)
            shown += "\\" + std::to_string(c);
        else
            shown += static_cast<char>(c);
    }
    if (i < length)
        shown += "...";
    return shown.c_str();
}

/** The text, given to the compiler a piece at a time. */
struct Chunk {
    /**
     * The budget is checked before each piece: a step of the compiler may cost in proportion
     * to all it compiled before (a jump added to a chain of thousands, a constant among
     * thousands that collide), and a kilobyte holds a few hundred steps. A saved table is one
     * piece. The one long step between pieces is the table of constants growing: with 32,768
     * numbers that collide in it, about a second.
     */
    static constexpr size_t PIECE_BYTES = 1024;

    const char* text;
    size_t size;
    const char* name;
    size_t given;

    static const char* next(lua_State* L, void* data, size_t* size) {
        Chunk* self = static_cast<Chunk*>(data);
        Budget::of(L)->check(L);
        *size = std::min(PIECE_BYTES, self->size - self->given);
        const char* piece = self->text + self->given;
        self->given += *size;
        return piece;
    }
};

// Runs the text with the empty globals as its environment and its one argument,
// which the "local t = ..." of texts with bracketed keys needs.
int run(lua_State* L) {
    Chunk* chunk = static_cast<Chunk*>(lua_touserdata(L, 1));
    if (lua_load(L, Chunk::next, chunk, chunk->name) != 0)
        lua_error(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_call(L, 1, 0);
    return 0;
}

/** Copies plain values from the text's interpreter to the target; the first fault found stops it. */
class Copier {
public:
    Copier(lua_State* from, lua_State* to) : m_from(from), m_to(to), m_values(0), m_stringBytes(0) {}

    const lang::String& fault() const { return m_fault; }

    /** Pushes on the target a copy of the value on top of the source; false when it is not plain data. */
    bool copy(int depth) {
        switch (lua_type(m_from, -1)) {
        case LUA_TBOOLEAN:
            lua_pushboolean(m_to, lua_toboolean(m_from, -1));
            return true;
        case LUA_TNUMBER:
            if (!std::isfinite(lua_tonumber(m_from, -1)))
                return failed("a number that is not finite");
            lua_pushnumber(m_to, lua_tonumber(m_from, -1));
            return true;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* bytes = lua_tolstring(m_from, -1, &length);
            // Counted before the copy: the target compares a shared string whole at each reference.
            m_stringBytes += length;
            if (m_stringBytes > SavedTableReader::MAX_STRING_BYTES)
                return failed(
                    lang::Format("more than {0} bytes of strings", std::to_string(SavedTableReader::MAX_STRING_BYTES).c_str())
                        .format());
            lua_pushlstring(m_to, bytes, length);
            return true;
        }
        case LUA_TTABLE:
            return copyTable(depth + 1);
        default:
            return failed(lang::Format("a value of type {0}", lua_typename(m_from, lua_type(m_from, -1))).format());
        }
    }

private:
    lua_State* m_from;
    lua_State* m_to;
    int m_values;
    size_t m_stringBytes;
    lang::String m_fault;

    bool failed(const lang::String& what) {
        m_fault = "it holds " + what;
        return false;
    }

    bool copyTable(int depth) {
        if (depth > SavedTableReader::MAX_DEPTH)
            return failed(lang::Format("tables nested deeper than {0}", SavedTableReader::MAX_DEPTH).format());
        if (!lua_checkstack(m_from, 3) || !lua_checkstack(m_to, 3))
            return failed("tables nested too deeply");
        lua_newtable(m_to);
        const int table = lua_gettop(m_from);
        lua_pushnil(m_from);
        while (lua_next(m_from, table)) {
            if (++m_values > SavedTableReader::MAX_VALUES)
                return failed(lang::Format("more than {0} values", SavedTableReader::MAX_VALUES).format());
            const int key = lua_type(m_from, -2);
            if (key != LUA_TSTRING && key != LUA_TNUMBER && key != LUA_TBOOLEAN)
                return failed(lang::Format("a key of type {0}", lua_typename(m_from, key)).format());
            lua_pushvalue(m_from, -2);
            const bool copied = copy(depth);
            lua_pop(m_from, 1);
            if (!copied || !copy(depth))
                return false;
            lua_rawset(m_to, -3);
            lua_pop(m_from, 1);
        }
        return true;
    }
};

} // namespace

SavedTableReader::SavedTableReader(bool (*ending)(), int maxMillis)
    : m_ending(ending), m_maxMillis(maxMillis), m_peak(0), m_cutShort(false) {}

bool SavedTableReader::read(const char* text, size_t size, const lang::String& name, LuaTable& table) {
    m_failure = "";
    m_cutShort = false;
    bool read = false;
    Budget budget;
    budget.deadline = threadMillis() + m_maxMillis;
    budget.ending = m_ending;
    lua_State* L = lua_newstate(Budget::allocate, &budget);
    if (!L) {
        m_failure = "not enough memory";
        return false;
    }
    lua_sethook(L, Budget::count, LUA_MASKCOUNT, Budget::INSTRUCTIONS_PER_CHECK);
    // Messages start with the name as it is, not as a quoted string; a long path keeps its end,
    // the file name whole.
    const lang::String chunkName = "@" + name;
    Chunk chunk = {text, size, chunkName.c_str(), 0};
    if (size > 0 && text[0] == LUA_SIGNATURE[0]) {
        m_failure = "a compiled chunk, not text";
    } else if (lua_cpcall(L, run, &chunk) != 0) {
        size_t length = 0;
        const char* message = lua_isstring(L, -1) ? lua_tolstring(L, -1, &length) : nullptr;
        m_failure = message ? oneLine(message, length) : "an error that is not text";
    } else {
        lua_State* T = table.state()->lua();
        LuaStackRestore restore(T);
        Copier copier(L, T);
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        read = copier.copy(0);
        if (read) {
            // Only a whole copy reaches the table.
            LuaState::pushTable(T, &table);
            lua_pushnil(T);
            while (lua_next(T, -3)) {
                lua_pushvalue(T, -2);
                lua_insert(T, -2);
                lua_rawset(T, -4);
            }
        } else {
            m_failure = copier.fault();
        }
    }
    lua_close(L);
    m_peak = budget.peak;
    m_cutShort = budget.cutShort;
    return read;
}

} // namespace lua
