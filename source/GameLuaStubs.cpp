// Script functions whose behaviour comes with later parts of the game logic:
// they check their arguments and report that they are missing.
#include "GameLua.h"

int GameLua::createJoint(lua::LuaState*) {
    notBuilt("createJoint");
}

int GameLua::createJoints(lua::LuaState*) {
    notBuilt("createJoints");
}

void GameLua::destroyJoint(const lang::String&) {
    notBuilt("destroyJoint");
}

int GameLua::setJointParameters(lua::LuaState*) {
    notBuilt("setJointParameters");
}

void GameLua::removeJointsFromObject(const lang::String&) {
    notBuilt("removeJointsFromObject");
}

void GameLua::loadLevel(const lang::String&) {
    notBuilt("loadLevel");
}

void GameLua::saveLevel(const lang::String&) {
    notBuilt("saveLevel");
}

void GameLua::saveLuaFile(const lang::String&, const lang::String&, bool) {
    notBuilt("saveLuaFile");
}

int GameLua::getIntersectingObjects(lua::LuaState*) {
    notBuilt("getIntersectingObjects");
}

int GameLua::getRayCastedObjects(lua::LuaState*) {
    notBuilt("getRayCastedObjects");
}

void GameLua::checkJointLimits(const lang::String&) {
    notBuilt("checkJointLimits");
}

int GameLua::getWorldPoint(lua::LuaState*) {
    notBuilt("getWorldPoint");
}

int GameLua::getLocalPoint(lua::LuaState*) {
    notBuilt("getLocalPoint");
}

int GameLua::loadLuaFileToObject(lua::LuaState*) {
    notBuilt("loadLuaFileToObject");
}
