-- Test prelude: records which host functions the scripts call, in every process that runs it.
-- Each host function below is wrapped; the wrapper passes arguments and results through and, on its
-- first call, appends the name to this process's log in the folder ZO_SCRIPT_COVERAGE_DIR names, a
-- file named by ZO_SCRIPT_COVERAGE_PREFIX (if set) and the process id. Without the folder nothing is
-- written. A name the host does not have fails at once.
do
    local _G = _G
    local HOST_FUNCTIONS = {
        "requestExit", "print", "setBGColor", "captureMouse", "isMouseCaptured", "setFullScreenMode",
        "setResolution", "isInFullScreenMode", "setIsMultitouchMouseWheelSimulationEnabled",
        "doesMouseClickSetsTouchCount", "enableSmoothZooming", "requestLatestVersionNumber", "checkForUpdates",
        "callVersionUpdater", "createBox", "createCircle", "createPolygon", "createJoint", "createJoints",
        "createThemeSprite", "removeThemeSprite", "modifyThemeSprite", "rotateThemeSprites", "setThemeSprite",
        "destroyJoint", "setJointParameters", "clearVertices", "addVertex", "applyImpulse", "applyForce",
        "setPosition", "setRotation", "setVelocity", "setAngularVelocity", "getAngularVelocity", "getVelocity",
        "setPhysicsSimulationScale", "setPhysicsEnabled", "isPhysicsEnabled", "setTopLeft", "setMaxWorldScale",
        "removeObject", "setEditing", "setWorldScale", "drawRect", "drawTexturedRect", "removeJointsFromObject",
        "setRenderState", "loadLevel", "saveLevel", "saveLuaFile", "createDirectory", "checkDirectory",
        "drawGameNative", "drawBackgroundNative", "drawLayer", "drawLevelParticlesNative",
        "drawMenuParticlesNative", "updateMenuParticlesNative", "setMenuParticlesScale", "clearParticlesNative",
        "enableInGameParticlesNative", "setSprite", "setMaterial", "setTexture", "setTheme", "setSleeping",
        "drawLine2D", "drawCompoSprite", "throwException", "drawForegroundNative", "setObjectParameter",
        "setCollisionEnabled", "clipText", "startNewTrajectory", "addToTrajectory", "addPuffToTrajectory",
        "setLevelLimits", "setParticleSystemLimits", "goToTaskSwitcherLua", "setGameOn", "checkForLuaFile",
        "initGameCenter", "getLeaderboardScoresForPlayers", "getLeaderboardScoresForRange", "showLeaderboards",
        "showAchievements", "postHighscore", "unlockAchievement", "showAdvertisement", "hideAdvertisement",
        "showVideoAdvertisement", "requestVideoAd", "requestAndShowVideo", "requestAd", "logFlurryEvent",
        "logFlurryEventWithParam", "logFlurryEventWithParams", "enableiAds", "disableiAds", "requestInterstitial",
        "showInterstitial", "createZarmoNews", "destroyZarmoNews", "loadZarmoNewsContent", "reloadZarmoNewsContent",
        "showZarmoNews", "hideZarmoNews", "playVideo", "getAngle", "getIntersectingObjects", "getRayCastedObjects",
        "checkJointLimits", "getWorldPoint", "getLocalPoint", "printGlobals", "setGameParameters",
        "loadLuaFileToObject"
    }
    local folder = _G.os.getenv("ZO_SCRIPT_COVERAGE_DIR")
    local log
    if folder and folder ~= "" then
        local stat = _G.assert(_G.io.open("/proc/self/stat"))
        log = folder .. "/" .. (_G.os.getenv("ZO_SCRIPT_COVERAGE_PREFIX") or "") .. stat:read("*n") .. ".log"
        stat:close()
    end

    local function wrap(owner, key, name)
        local native = owner[key]
        if _G.type(native) ~= "function" then
            _G.error("script coverage: the host has no function " .. name, 0)
        end
        local seen = false
        owner[key] = function(...)
            if not seen and log then
                seen = true
                local file = _G.assert(_G.io.open(log, "a"))
                file:write(name, "\n")
                file:close()
            end
            return native(...)
        end
    end

    for _, name in _G.ipairs(HOST_FUNCTIONS) do
        wrap(this, name, name)
    end
    wrap(_G.particles, "addParticles", "particles.addParticles")
end
