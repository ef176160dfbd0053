// Script functions whose behaviour comes with later parts of the game logic:
// they check their arguments and report that they are missing.
#include "GameLua.h"

void GameLua::loadLevel(const lang::String&) {
    notBuilt("loadLevel");
}

void GameLua::saveLevel(const lang::String&) {
    notBuilt("saveLevel");
}

void GameLua::saveLuaFile(const lang::String&, const lang::String&, bool) {
    notBuilt("saveLuaFile");
}

int GameLua::loadLuaFileToObject(lua::LuaState*) {
    notBuilt("loadLuaFileToObject");
}

void GameLua::loadLuaFile(const lang::String&, const lang::String&, bool, bool) {
    notBuilt("loadLuaFile");
}

void GameLua::compile(const lang::String&) {
    notBuilt("compile");
}
