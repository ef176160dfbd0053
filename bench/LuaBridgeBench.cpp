// The script bridge against hand-written Lua API code on the same interpreter:
// dispatch of a registered member, table field access, and saving a table.
#include <lua/LuaFunctor.h>
#include <lua/LuaObject.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>

#include <io/ByteArrayOutputStream.h>

#include <benchmark/benchmark.h>

#include <lauxlib.h>

#include <cstring>
#include <string>

namespace {

// Script calls per timed iteration; the item and allocation rates divide by it.
const int CALLS_PER_LOOP = 1000000;

// Passes strlen of the script as its length, so script must be NUL-terminated; the chunk is named
// bench.
void run(lua::LuaState& state, const char* script) {
    state.compile(script, static_cast<int>(std::strlen(script)), "bench", nullptr);
}

// Registers move under the name move when constructed; m_sum accumulates so each call has an
// effect.
class Mover : public lua::LuaObject {
public:
    explicit Mover(lua::LuaState* state) : LuaObject(state) { registerMethod("move", this, &Mover::move); }
    void move(float x, float y) { m_sum += x + y; }
    float m_sum = 0;
};

// A plain C function gets no upvalues here, so handwrittenMove finds its object through this
// pointer, which callLoop sets before any call.
Mover* sm_handwrittenTarget = nullptr;

int handwrittenMove(lua_State* L) {
    // Arguments sit at indices 1 and 2 because the script calls obj.move(i, 2) with a dot, passing
    // no self; luaL_checknumber raises a Lua error on anything not convertible to a number.
    sm_handwrittenTarget->move(static_cast<float>(luaL_checknumber(L, 1)), static_cast<float>(luaL_checknumber(L, 2)));
    return 0;
}

// What every registered member must do, by hand: find the state anchored for
// L in the registry, read the object and member from three upvalues, and take
// only numbers as numbers.
int sameStepsMove(lua_State* L) {
    // The registry is looked up with the lua_State pointer itself as a light userdata key; a
    // missing entry raises a Lua error.
    lua_pushlightuserdata(L, L);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool anchored = lua_touserdata(L, -1) != nullptr;
    lua_pop(L, 1);
    if (!anchored)
        return luaL_error(L, "no state");
    lua::LuaFunctor functor;
    // Rebuilds the functor word by word from upvalues 1 to WORDS, in the order callLoop pushed
    // them.
    for (int i = 0; i < lua::LuaFunctor::WORDS; ++i)
        functor.setWord(i, lua_touserdata(L, lua_upvalueindex(i + 1)));
    // lua_type accepts only real numbers, so a numeric string such as '3' is refused here although
    // luaL_checknumber would convert it.
    if (lua_type(L, 1) != LUA_TNUMBER || lua_type(L, 2) != LUA_TNUMBER)
        return luaL_error(L, "numbers expected");
    (functor.object<Mover>()->*functor.member<void (Mover::*)(float, float)>())(
        static_cast<float>(lua_tonumber(L, 1)), static_cast<float>(lua_tonumber(L, 2)));
    return 0;
}

/** Counts the interpreter's allocations and reallocations while installed. */
class AllocationCounter {
public:
    // Saves the current allocator and its data, then installs count with this object as its data;
    // the destructor puts the saved pair back, so it must run while L is still open.
    explicit AllocationCounter(lua_State* L) : m_L(L), m_count(0) {
        m_original = lua_getallocf(L, &m_originalData);
        lua_setallocf(L, count, this);
    }
    ~AllocationCounter() { lua_setallocf(m_L, m_original, m_originalData); }

    long long count() const { return m_count; }

private:
    lua_State* m_L;
    lua_Alloc m_original;
    void* m_originalData;
    long long m_count;

    static void* count(void* data, void* block, size_t oldSize, size_t newSize) {
        AllocationCounter* self = static_cast<AllocationCounter*>(data);
        // Only growth counts: new blocks and enlargements, not frees, whose newSize is 0, and not
        // shrinks.
        if (newSize > oldSize)
            ++self->m_count;
        // Every request still goes to the saved allocator, so memory behaviour is unchanged.
        return self->m_original(self->m_originalData, block, oldSize, newSize);
    }
};

enum Callee { REGISTERED, HANDWRITTEN, SAME_STEPS };

/** A script loop of a million calls of obj.move, obj being a registered member or a plain C function. */
void callLoop(benchmark::State& bench, Callee callee) {
    lua::LuaState state;
    Mover mover(&state);
    sm_handwrittenTarget = &mover;
    if (callee == REGISTERED) {
        // The registered case exposes mover itself as the global obj.
        state.globals().setTable("obj", mover);
    } else {
        lua_State* L = state.lua();
        // The other cases build a table with one field, move, and store it as obj.
        lua_createtable(L, 0, 1);
        if (callee == HANDWRITTEN) {
            lua_pushcfunction(L, handwrittenMove);
        } else {
            // The functor packs object and member pointer into WORDS words, each pushed as a light
            // userdata upvalue of the closure.
            const lua::LuaFunctor functor(&mover, &Mover::move);
            for (int i = 0; i < lua::LuaFunctor::WORDS; ++i)
                lua_pushlightuserdata(L, functor.word(i));
            lua_pushcclosure(L, sameStepsMove, lua::LuaFunctor::WORDS);
        }
        lua_setfield(L, -2, "move");
        lua_setglobal(L, "obj");
    }
    // Defines loop(n), which calls obj.move(i, 2) n times; the counter below is installed only
    // after all this setup.
    run(state, "function loop(n) for i = 1, n do obj.move(i, 2) end end");
    // Declared after state, so it is destroyed first and the original allocator is back in place
    // before the interpreter closes.
    AllocationCounter allocations(state.lua());
    for (auto _ : bench) {
        lua_getglobal(state.lua(), "loop");
        lua_pushnumber(state.lua(), CALLS_PER_LOOP);
        lua_call(state.lua(), 1, 0);
    }
    // Growths over all script calls: 0 means a call never grows memory, 0.5 means one growth every
    // two calls.
    bench.counters["allocs_per_call"] =
        static_cast<double>(allocations.count()) / (static_cast<double>(bench.iterations()) * CALLS_PER_LOOP);
    bench.SetItemsProcessed(bench.iterations() * CALLS_PER_LOOP);
}

void BM_ScriptCallsRegisteredMember(benchmark::State& bench) {
    callLoop(bench, REGISTERED);
}
BENCHMARK(BM_ScriptCallsRegisteredMember)->Unit(benchmark::kMillisecond);

void BM_ScriptCallsHandwrittenCFunction(benchmark::State& bench) {
    callLoop(bench, HANDWRITTEN);
}
BENCHMARK(BM_ScriptCallsHandwrittenCFunction)->Unit(benchmark::kMillisecond);

void BM_ScriptCallsSameStepsCFunction(benchmark::State& bench) {
    callLoop(bench, SAME_STEPS);
}
BENCHMARK(BM_ScriptCallsSameStepsCFunction)->Unit(benchmark::kMillisecond);

void BM_LuaTableSetBooleanByInt(benchmark::State& bench) {
    lua::LuaState state;
    lua::LuaTable t(&state);
    // ++i & 1023 cycles through keys 1 to 1023 and then 0, so the table never holds more than 1024
    // entries and later sets overwrite.
    int i = 0;
    for (auto _ : bench)
        t.setBoolean(++i & 1023, true);
}
BENCHMARK(BM_LuaTableSetBooleanByInt);

void BM_RawSetI(benchmark::State& bench) {
    lua::LuaState state;
    lua::LuaTable t(&state);
    // The table is pushed once and stays on the stack; once the value is pushed above it, it sits
    // at -2.
    state.pushTable(t);
    lua_State* L = state.lua();
    int i = 0;
    for (auto _ : bench) {
        lua_pushboolean(L, 1);
        lua_rawseti(L, -2, ++i & 1023);
    }
}
BENCHMARK(BM_RawSetI);

// The steps a handle must take per access: fetch the table from the registry, restore the top.
void BM_RawSetIFromRegistry(benchmark::State& bench) {
    lua::LuaState state;
    lua_State* L = state.lua();
    lua_createtable(L, 0, 0);
    // luaL_ref pops the table and keeps it reachable from the registry under ref until luaL_unref.
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    int i = 0;
    for (auto _ : bench) {
        // Saving and restoring the top keeps the stack from growing by one table per iteration.
        const int top = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushboolean(L, 1);
        lua_rawseti(L, -2, ++i & 1023);
        lua_settop(L, top);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
BENCHMARK(BM_RawSetIFromRegistry);

/** Reads a field of a small record through read, many times. */
template <class Read>
void readField(benchmark::State& bench, Read read) {
    lua::LuaState state;
    lua::LuaTable t(&state);
    t.setNumber("volume", 0.5f);
    t.setString("name", "player");
    for (auto _ : bench)
        benchmark::DoNotOptimize(read(t));
}

void BM_LuaTableGetNumberByName(benchmark::State& bench) {
    readField(bench, [](const lua::LuaTable& t) { return t.getNumber("volume"); });
}
BENCHMARK(BM_LuaTableGetNumberByName);

void BM_LuaTableGetStringByName(benchmark::State& bench) {
    readField(bench, [](const lua::LuaTable& t) { return t.getString("name"); });
}
BENCHMARK(BM_LuaTableGetStringByName);

void BM_PushStringRawGet(benchmark::State& bench) {
    lua::LuaState state;
    lua::LuaTable t(&state);
    t.setNumber("volume", 0.5f);
    state.pushTable(t);
    lua_State* L = state.lua();
    for (auto _ : bench) {
        lua_pushstring(L, "volume");
        // lua_rawget skips metamethods and replaces the key with the value.
        lua_rawget(L, -2);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
}
BENCHMARK(BM_PushStringRawGet);

void BM_PushStringRawGetFromRegistry(benchmark::State& bench) {
    lua::LuaState state;
    lua_State* L = state.lua();
    lua_createtable(L, 0, 0);
    lua_pushnumber(L, 0.5f);
    lua_setfield(L, -2, "volume");
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : bench) {
        const int top = lua_gettop(L);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushstring(L, "volume");
        lua_rawget(L, -2);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_settop(L, top);
    }
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}
BENCHMARK(BM_PushStringRawGetFromRegistry);

/** A record of 1000 entries, half numbers and half strings. */
lua::LuaTable bigRecord(lua::LuaState& state) {
    lua::LuaTable t(&state);
    // Stored as global record so the script can fill it; even i stores i * 0.25 and odd i a
    // string, so key2 = 0.5 and key3 = 'value 3'.
    state.globals().setTable("record", t);
    run(state, "for i = 1, 1000 do record['key' .. i] = i % 2 == 0 and i * 0.25 or 'value ' .. i end");
    return t;
}

void BM_WriteRecord(benchmark::State& bench) {
    lua::LuaState state;
    lua::LuaTable t = bigRecord(state);
    io::ByteArrayOutputStream out(64 * 1024);
    for (auto _ : bench) {
        // Reset each iteration, so out.size() after the loop is the size of one write and bytes
        // processed is iterations times that.
        out.reset();
        t.write(&out, 0, false);
    }
    bench.SetBytesProcessed(bench.iterations() * out.size());
}
BENCHMARK(BM_WriteRecord);

// A pure Lua serializer over the same record: strings go through %q quoting, other values through
// tostring, and table.concat joins the lines.
void BM_LuaSerializerWithQ(benchmark::State& bench) {
    lua::LuaState state;
    bigRecord(state);
    run(state,
        "function serialize(t)\n"
        "  local out = {}\n"
        "  for k, v in pairs(t) do\n"
        "    out[#out + 1] = k .. ' = ' .. (type(v) == 'string' and string.format('%q', v) or tostring(v)) .. '\\n'\n"
        "  end\n"
        "  return table.concat(out)\n"
        "end");
    lua_State* L = state.lua();
    size_t size = 0;
    for (auto _ : bench) {
        lua_getglobal(L, "serialize");
        lua_getglobal(L, "record");
        lua_call(L, 1, 1);
        // Keeps the length of the returned string, which sets the byte count after the loop.
        lua_tolstring(L, -1, &size);
        lua_pop(L, 1);
    }
    bench.SetBytesProcessed(bench.iterations() * size);
}
BENCHMARK(BM_LuaSerializerWithQ);

} // namespace

BENCHMARK_MAIN();
