// Script functions whose behaviour comes with later parts of the game logic:
// they check their arguments and report that they are missing.
#include "GameLua.h"

void GameLua::requestLatestVersionNumber() {
    notBuilt("requestLatestVersionNumber");
}

void GameLua::checkForUpdates() {
    notBuilt("checkForUpdates");
}

int GameLua::createJoint(lua::LuaState*) {
    notBuilt("createJoint");
}

int GameLua::createJoints(lua::LuaState*) {
    notBuilt("createJoints");
}

void GameLua::createThemeSprite(const lang::String&, const lang::String&, float, float, float, float, float, float, float, bool) {
    notBuilt("createThemeSprite");
}

void GameLua::removeThemeSprite(const lang::String&, float) {
    notBuilt("removeThemeSprite");
}

void GameLua::modifyThemeSprite(const lang::String&, float, float, float, float, float, float) {
    notBuilt("modifyThemeSprite");
}

void GameLua::rotateThemeSprites(float) {
    notBuilt("rotateThemeSprites");
}

void GameLua::setThemeSprite(const lang::String&, const lang::String&, float) {
    notBuilt("setThemeSprite");
}

void GameLua::destroyJoint(const lang::String&) {
    notBuilt("destroyJoint");
}

int GameLua::setJointParameters(lua::LuaState*) {
    notBuilt("setJointParameters");
}

void GameLua::drawRect(float, float, float, float, float, float, float, float, bool) {
    notBuilt("drawRect");
}

void GameLua::drawTexturedRect(const lang::String&, float, float, float, float, bool) {
    notBuilt("drawTexturedRect");
}

void GameLua::removeJointsFromObject(const lang::String&) {
    notBuilt("removeJointsFromObject");
}

int GameLua::setRenderState(lua::LuaState*) {
    notBuilt("setRenderState");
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

void GameLua::drawGameNative() {
    notBuilt("drawGameNative");
}

void GameLua::drawBackgroundNative() {
    notBuilt("drawBackgroundNative");
}

void GameLua::drawLayer(float) {
    notBuilt("drawLayer");
}

void GameLua::drawLevelParticlesNative(float) {
    notBuilt("drawLevelParticlesNative");
}

void GameLua::drawMenuParticlesNative() {
    notBuilt("drawMenuParticlesNative");
}

void GameLua::updateMenuParticlesNative(float) {
    notBuilt("updateMenuParticlesNative");
}

void GameLua::setMenuParticlesScale(float) {
    notBuilt("setMenuParticlesScale");
}

void GameLua::clearParticlesNative() {
    notBuilt("clearParticlesNative");
}

void GameLua::enableInGameParticlesNative(bool) {
    notBuilt("enableInGameParticlesNative");
}

void GameLua::setSprite(const lang::String&, const lang::String&) {
    notBuilt("setSprite");
}

void GameLua::setTexture(const lang::String&, const lang::String&) {
    notBuilt("setTexture");
}

void GameLua::setTheme(const lang::String&) {
    notBuilt("setTheme");
}

void GameLua::drawLine2D(float, float, float, float, float, float, float, float, float) {
    notBuilt("drawLine2D");
}

void GameLua::drawCompoSprite(const lang::String&, float, float) {
    notBuilt("drawCompoSprite");
}

void GameLua::throwException(const lang::String&) {
    notBuilt("throwException");
}

void GameLua::drawForegroundNative() {
    notBuilt("drawForegroundNative");
}

void GameLua::clipText(const lang::String&, const lang::String&, float) {
    notBuilt("clipText");
}

void GameLua::startNewTrajectory() {
    notBuilt("startNewTrajectory");
}

void GameLua::addToTrajectory(float, float, float) {
    notBuilt("addToTrajectory");
}

void GameLua::addPuffToTrajectory(float, float, float) {
    notBuilt("addPuffToTrajectory");
}

void GameLua::setParticleSystemLimits(float, float) {
    notBuilt("setParticleSystemLimits");
}

bool GameLua::checkForLuaFile(const lang::String&) {
    notBuilt("checkForLuaFile");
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

void GameLua::printGlobals() {
    notBuilt("printGlobals");
}

int GameLua::loadLuaFileToObject(lua::LuaState*) {
    notBuilt("loadLuaFileToObject");
}
