// The scripts' side of the update check.
#include "GameLua.h"

void GameLua::requestLatestVersionNumber() {
    // Scripts without a gameVersionNumber string report 1.0.0.
    m_updateCheck.request(isString("gameVersionNumber") ? getString("gameVersionNumber") : lang::String("1.0.0"));
}

void GameLua::checkForUpdates() {
    m_updateCheck.startIdle();
}

void GameLua::setUpdateAvailable(bool available) {
    m_updateAvailable = available;
    m_updateAvailablePending = true;
}

void GameLua::handOverUpdateCheck() {
    UpdateCheck::Reply reply;
    if (m_updateCheck.take(&reply))
        call("latestVersionNumberReceived", reply.latest, reply.url);
    // setUpdateAvailable only stores the value. The scripts get it here, in one call however many
    // sets came before.
    if (m_updateAvailablePending) {
        m_updateAvailablePending = false;
        call("updateAvailable", m_updateAvailable);
    }
}
