// libFuzzer target for saved tables. The first byte picks the property:
//  even: the rest is text given to read on a fresh table, which either fills it or
//        throws LuaException, and the interpreter stays usable; the game's own reader
//        (SavedTableReader) either fills a table or leaves it untouched, within its
//        memory cap and instruction limit, saying why in one short line;
//  odd:  the rest decodes into a table with keys and values of every kind, which
//        survives write then read, up to what a save keeps (see savedTableDifference),
//        through read and through the game's reader (which refuses only numbers that
//        are not finite).
// Scripts run by read are bounded by a hook counting instructions and processor time,
// and an allocation cap.
#include "../SavedTableCases.h"
#include "LuaFuzzLimits.h"

#include <lua/LuaException.h>
#include <lua/LuaState.h>
#include <lua/LuaTable.h>
#include <lua/SavedTableReader.h>

#include <fuzzer/FuzzedDataProvider.h>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

// The reader's own time bound is held by its tests: here a text gets the processor time the
// fuzzer's interpreter gives it, so that an input that runs out of time costs a second in all,
// far from the per-input timeout on a busy machine.
const int READ_MILLIS = static_cast<int>(luafuzz::PROCESSOR_TIME_PER_INPUT * 1000 / CLOCKS_PER_SEC);

lua::LuaState& fuzzState() {
    static lua::LuaState* state = [] {
        lua::LuaState* s = new lua::LuaState;
        luafuzz::limit(s->lua());
        return s;
    }();
    return *state;
}

[[noreturn]] void fail(const std::string& what, const std::string& text) {
    std::fprintf(stderr, "%s\n--- text ---\n%s\n", what.c_str(), text.c_str());
    std::abort();
}

void checkUsable(lua::LuaState& state) {
    if (state.top() != 0)
        fail("stack top " + std::to_string(state.top()) + " after a chunk", "");
    lua::LuaTable t(&state);
    state.compile("x = 1 + 2", 9, "check", &t);
    if (t.getNumber("x") != 3.0f)
        fail("interpreter no longer usable", "");
}

/** What a failure may quote of the text: a line of about 200 bytes, no control bytes. */
bool shortLine(const lang::String& failure) {
    const std::string shown = failure.c_str();
    return shown.size() <= 210 && std::none_of(shown.begin(), shown.end(), [](char c) {
               return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
           });
}

void readBytes(lua::LuaState& state, const std::string& text) {
    lua::LuaTable t(&state);
    try {
        readText(t, text);
    } catch (const lua::LuaException&) {
    }
    // The budget bounds the fuzzed text, not the checks that follow it.
    luafuzz::resetBudget();
    lua::LuaTable data(&state);
    data.setNumber("kept", 1.0f);
    lua::SavedTableReader reader(nullptr, READ_MILLIS);
    const bool read = reader.read(text.data(), text.size(), "fuzzed", data);
    if (reader.peakMemory() > lua::SavedTableReader::MAX_MEMORY)
        fail("the reader passed its memory cap", text);
    if (!read && (data.getNumber("kept") != 1.0f || data.size() != 1 || reader.failure().length() == 0))
        fail("a text the reader refused changed the table", text);
    if (!read && !shortLine(reader.failure()))
        fail("the reader's failure is no short line of printable bytes: " + std::string(reader.failure().c_str()), text);
}

/** The game's reader gives the table read gives, unless it holds a number that is not finite. */
void readAsData(lua::LuaState& state, const std::string& text, const lua::LuaTable& original) {
    lua::LuaTable loaded(&state);
    lua::SavedTableReader reader;
    if (!reader.read(text.data(), text.size(), "written", loaded)) {
        if (reader.failure().indexOf("not finite") < 0)
            fail("the reader refused a written table: " + std::string(reader.failure().c_str()), text);
        return;
    }
    lua_State* L = state.lua();
    state.pushTable(original);
    state.pushTable(loaded);
    std::string difference = savedTableDifference(L, 1, 2);
    lua_settop(L, 0);
    if (!difference.empty())
        fail("through the reader: " + difference, text);
}

int noFunction(lua_State*) {
    return 0;
}

void pushKey(FuzzedDataProvider& in, lua_State* L, const std::vector<int>& made) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0: lua_pushstring(L, in.ConsumeRandomLengthString(12).c_str()); break;
    case 1: lua_pushnumber(L, in.ConsumeIntegralInRange(1, 8)); break;
    case 2: {
        float key = in.ConsumeFloatingPoint<float>();
        lua_pushnumber(L, std::isnan(key) ? 0.0f : key);
        break;
    }
    case 3: lua_pushboolean(L, in.ConsumeBool()); break;
    case 4: lua_pushstring(L, "_G"); break;
    default: lua_pushvalue(L, made[in.ConsumeIntegralInRange<size_t>(0, made.size() - 1)]); break;
    }
}

enum ValueKind { TEXT, NUMBER, SPECIAL_NUMBER, BOOLEAN, NESTED, ANCESTOR, EARLIER_TABLE, FUNCTION };

void pushValue(FuzzedDataProvider& in, lua_State* L, int kind, int nested, const std::vector<int>& path,
               const std::vector<int>& made) {
    switch (kind) {
    case TEXT: {
        std::string bytes = in.ConsumeRandomLengthString(24);
        lua_pushlstring(L, bytes.data(), bytes.size());
        break;
    }
    case NUMBER: lua_pushnumber(L, in.ConsumeFloatingPoint<float>()); break;
    case SPECIAL_NUMBER: {
        const float special[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(), -0.0f, 16777215.0f, 0.1f};
        lua_pushnumber(L, special[in.ConsumeIntegralInRange(0, 5)]);
        break;
    }
    case BOOLEAN: lua_pushboolean(L, in.ConsumeBool()); break;
    case NESTED:
        if (nested)
            lua_pushvalue(L, nested);
        else
            lua_newtable(L);
        break;
    case ANCESTOR: lua_pushvalue(L, path[in.ConsumeIntegralInRange<size_t>(0, path.size() - 1)]); break;
    case EARLIER_TABLE: lua_pushvalue(L, made[in.ConsumeIntegralInRange<size_t>(0, made.size() - 1)]); break;
    default: lua_pushcfunction(L, noFunction); break;
    }
}

/**
 * Decodes entries into the table on top of the stack. Nested tables stay on
 * the stack below their parent's later entries, so that path (the tables
 * being filled) and made (every table so far) can refer to them by index.
 */
void decodeTable(FuzzedDataProvider& in, lua_State* L, std::vector<int>& path, std::vector<int>& made) {
    int table = lua_gettop(L);
    path.push_back(table);
    made.push_back(table);
    int entries = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < entries && in.remaining_bytes() > 0 && lua_checkstack(L, 4); ++i) {
        int kind = in.ConsumeIntegralInRange<int>(TEXT, FUNCTION);
        int nested = 0;
        if (kind == NESTED && path.size() < 6 && made.size() < 200) {
            lua_newtable(L);
            nested = lua_gettop(L);
            decodeTable(in, L, path, made);
        }
        pushKey(in, L, made);
        pushValue(in, L, kind, nested, path, made);
        lua_rawset(L, table);
    }
    path.pop_back();
}

void roundTrip(lua::LuaState& state, FuzzedDataProvider& in) {
    lua_State* L = state.lua();
    lua::LuaTable original(&state);
    state.pushTable(original);
    std::vector<int> path, made;
    decodeTable(in, L, path, made);
    lua_settop(L, 0);

    std::string text = savedText(original);
    lua::LuaTable loaded(&state);
    try {
        readText(loaded, text);
    } catch (const lua::LuaException& e) {
        fail("written text does not read back: " + std::string(e.getMessage().format().c_str()), text);
    }
    state.pushTable(original);
    state.pushTable(loaded);
    std::string difference = savedTableDifference(L, 1, 2);
    lua_settop(L, 0);
    if (!difference.empty())
        fail(difference, text);
    readAsData(state, text, original);
}

} // namespace

// The interpreter is made before the first input: an input that made it would end holding more
// allocations than it freed, and libFuzzer runs such an input again to look for a leak.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzState();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    lua::LuaState& state = fuzzState();
    luafuzz::resetBudget();
    if (data[0] & 1) {
        FuzzedDataProvider in(data + 1, size - 1);
        roundTrip(state, in);
    } else {
        readBytes(state, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    }
    luafuzz::resetBudget();
    checkUsable(state);
    lua_gc(state.lua(), LUA_GCCOLLECT, 0);
    return 0;
}
