// Script functions around the game's data files.
#include "GameLua.h"

#include <framework/App.h>
#include <io/FileInputStream.h>
#include <lang/Debug.h>
#include <lang/Exception.h>
#include <lua/LuaStackRestore.h>

bool GameLua::checkForLuaFile(const lang::String& name) {
    try {
        io::FileInputStream in(m_app->path(name));
        return true;
    } catch (const lang::Exception&) {
        return false;
    }
}

void GameLua::printGlobals() {
    lua_State* L = state()->lua();
    lua::LuaStackRestore restore(L);
    state()->pushTable(this);
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        if (lua_type(L, -1) != LUA_TFUNCTION) {
            if (lua_type(L, -2) == LUA_TSTRING)
                lang::Debug::printf("Name: %s\n", lua_tostring(L, -2));
            else if (lua_type(L, -2) == LUA_TNUMBER)
                lang::Debug::printf("Number: %f\n", static_cast<double>(lua_tonumber(L, -2)));
        }
        lua_pop(L, 1);
    }
}

void GameLua::throwException(const lang::String&) {
    throw lang::Exception();
}
