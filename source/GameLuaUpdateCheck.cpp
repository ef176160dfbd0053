// The scripts' side of the update check.
#include "GameLua.h"

void GameLua::requestLatestVersionNumber() {
    m_updateCheck.request(isString("gameVersionNumber") ? getString("gameVersionNumber") : lang::String("1.0.0"));
}

void GameLua::checkForUpdates() {
    m_updateCheck.startIdle();
}

void GameLua::handOverLatestVersion() {
    UpdateCheck::Reply reply;
    if (m_updateCheck.take(&reply))
        call("latestVersionNumberReceived", reply.latest, reply.url);
}
