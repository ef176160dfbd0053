-- The game: start-up assets, the level flow, the slingshot, scoring and what each frame draws.
-- Positions are physics units (20 drawing units each); the camera works in drawing units.

-- The host table is this script's whole environment: Lua's own library comes through _G.
local pairs, ipairs, type, math, string, table = _G.pairs, _G.ipairs, _G.type, _G.math, _G.string, _G.table
-- The particle object lives in the interpreter's globals.
local particles = _G.particles

local TEXTS = "TEXTS_BASIC"
local UNIT = 20
local SOUNDS = {"wood_rolling", "rock_rolling", "light_rolling", "launch", "wood_hit", "stone_hit", "glass_hit",
                "wood_break", "stone_break", "glass_break", "pig_pop", "level_won", "level_failed"}
-- Mixer tracks: hits share one, the rolling loops the host plays another, the launch a third, the level's jingles a
-- fourth.
local HIT_TRACK, LAUNCH_TRACK, JINGLE_TRACK = 1, 3, 4
-- The host gives a rolling loop a small volume (a log of radius 1 rolling at 4 rad/s: 0.03): the other tracks are
-- turned down to within 12 dB of it, so that rolling is heard beside them. A level's end peaks as high as blocks
-- breaking together.
local TRACK_VOLUMES = {[HIT_TRACK] = 0.2, [LAUNCH_TRACK] = 0.1, [JINGLE_TRACK] = 0.4}
-- Seconds after the last bird before a level with pigs left fails, however much still moves.
local SETTLE_LIMIT = 4
-- Gap kept between a bird held on the slingshot and the ground line: more than the physics' contact skin (0.1).
local GROUND_CLEARANCE = 0.25
-- The physics step: the world moves by exactly this much between two calls of removeBlocks.
local STEP = 1 / 30

game = {state = "start", zoom = 1, time = 0, levelTime = 0, stateTime = 0, soundTimes = {}, cutLinks = {}}

function createStartUpAssets()
    res.createAudioOutput(1, 16, 22050)
    for track, volume in pairs(TRACK_VOLUMES) do
        res.setTrackVolume(volume, track)
    end
    res.createSpriteSheet(imagePath .. "/game.zo3d")
    res.createCompoSpriteSet(imagePath .. "/game_compo.zo3d")
    res.createSpriteSheet(imagePath .. "/stone_texture.zo3d")
    res.createBitmapFont(fontPath .. "/DejaVuSans-24.zo3d")
    res.createBitmapFont(fontPath .. "/DejaVuSans-40.zo3d")
    res.useFont("DejaVuSans-24")
    res.createTextGroupSet(localizationPath .. "/TEXTS_BASIC.zo3d")
    for _, name in ipairs(SOUNDS) do
        res.createAudio(audioPath .. "/" .. name .. ".wav", name, false)
    end
end

function updateValues()
    if type(settings.lastScore) ~= "number" then
        settings.lastScore = 0
    end
    game.previousScore = settings.lastScore
    -- A fresh world per level: the same shot plays the same way every time. The world steps by a fixed
    -- time whatever the frame rate, a release takes effect at the next step, and what changes the world
    -- or the score afterwards is decided after a step, on the steps' clock (stepRules).
    setGameParameters({deterministicPhysics = true})
end

local function text(id, key, value)
    local s = res.getString(TEXTS, id)
    if key then
        -- A function's result is taken as it is: a "%" in the value (a peer's version text) stays text.
        s = string.gsub(s, key, function() return _G.tostring(value) end)
    end
    return s
end

local function playSound(name, volume, track)
    local last = game.soundTimes[name]
    if last and game.time - last < 0.1 then
        return
    end
    game.soundTimes[name] = game.time
    res.playAudio(name, volume, false, track)
end

-- The score counts from the first shot: nothing the level does by itself before it earns points. A win scores
-- the birds it left unused too: fewer birds take better shots.
local function currentScore()
    if game.shots == 0 then
        return 0
    end
    return scoreTable.blocks.score + pigScore * game.pigsPopped + birdScore * game.birdsSaved
end

-- The birds still to fly: those not yet on the slingshot and the one waiting on it.
local function birdsLeft()
    local left = #game.level.birds - game.birdIndex
    if game.state == "aim" or game.state == "drag" then
        left = left + 1
    end
    return left
end

-- The level's usual frame (drawing units, from the camera's left edge up from its bottom line): at zoom 1 any
-- window shows it whole, by the smaller of its two scales; a window of another shape shows more sky above it
-- or more of the level to its right.
local FRAME_WIDTH, FRAME_HEIGHT = 1280, 1024

-- The wheel zooms by the same step per notch at any window size: from 0.5 (5 notches out) to 2 (10 in).
local ZOOM_STEP, NOTCHES_OUT, NOTCHES_IN = 0.1, 5, 10

-- The screen's pixels per drawing unit at zoom 1.
local function frameScale()
    return math.min(screenWidth / FRAME_WIDTH, screenHeight / FRAME_HEIGHT)
end

-- The camera: zoomed in, panned (game.panX right, game.panY up, drawing units) within the level's view at
-- zoom 1; zoomed out, the ground line at the bottom, the left edge fixed.
local function view()
    local scale = frameScale() * game.zoom
    local camera = game.level.camera
    return scale, camera.x + (game.panX or 0), camera.bottom - screenHeight / scale - (game.panY or 0)
end

local function cursorInWorld()
    local scale, left, top = view()
    return ((cursor.x or 0) / scale + left) / UNIT, ((cursor.y or 0) / scale + top) / UNIT
end

local function createObject(name, def, x, y, angle)
    local material = blockTable.materials[def.material] or {}
    local density = def.density or material.density or 1
    if def.static then
        density = 0
    end
    local friction = def.friction or material.friction or 0.5
    local restitution = def.restitution or material.restitution or 0.1
    local collision = def.collision ~= false
    local bird = def.bird == true
    if def.type == "circle" then
        createCircle(name, def.sprite, x, y, def.radius, density, friction, restitution, collision, bird, def.z)
    elseif def.type == "polygon" then
        clearVertices()
        for _, v in ipairs(def.vertices) do
            addVertex(v[1], v[2])
        end
        createPolygon(name, def.sprite, x, y, def.width, def.height, density, friction, restitution, collision, bird,
                      def.z)
    else
        createBox(name, def.sprite, x, y, def.width, def.height, density, friction, restitution, collision, bird, def.z)
    end
    local record = objects.world[name]
    record.definition = def.definition
    record.material = def.material
    record.strength = def.strength
    record.defence = def.defence
    record.damageFactors = def.damageFactors
    record.useLegacyCollisionPath = def.useLegacyCollisionPath
    record.isPig = def.pig
    if def.material then
        setMaterial(name, def.material)
    end
    for parameter, value in pairs(def.parameters or {}) do
        setObjectParameter(name, parameter, value)
    end
    if angle and angle ~= 0 then
        setRotation(name, angle)
    end
    if def.texture then
        setTexture(name, def.texture)
    end
    return record
end

-- The block definition an object of the level names; an unknown one stops the game naming both.
local function definitionOf(name, definition)
    local def = blockTable.blocks[definition]
    if type(def) ~= "table" then
        _G.error(game.level.filename .. ": object " .. name .. " names the unknown block " .. _G.tostring(definition))
    end
    return def
end

-- What a level file must give, by path and type, each table before its fields: one that lacks any stops the game
-- naming the file and the field.
local LEVEL_FIELDS = {
    {"filename", "string"}, {"theme", "string"}, {"camera", "table"}, {"camera.x", "number"},
    {"camera.bottom", "number"}, {"slingshot", "table"}, {"slingshot.x", "number"}, {"slingshot.y", "number"},
    {"birds", "table"}, {"limits", "table"}, {"limits.minX", "number"}, {"limits.minY", "number"},
    {"limits.maxX", "number"}, {"limits.maxY", "number"}, {"world", "table"}
}

local function checkLevelFields(level, file)
    for _, field in ipairs(LEVEL_FIELDS) do
        local value = level
        for key in string.gmatch(field[1], "[^.]+") do
            value = value[key]
        end
        if type(value) ~= field[2] then
            _G.error(file .. ": the level lacks the field " .. field[1] .. " (a " .. field[2] .. ")")
        end
    end
end

local function prepareBird()
    game.birdIndex = game.birdIndex + 1
    local name = "bird" .. game.birdIndex
    local sling = game.level.slingshot
    createObject(name, definitionOf(name, game.level.birds[game.birdIndex]), sling.x, sling.y, 0)
    -- Held still on the slingshot, touching nothing, until it is launched.
    setObjectParameter(name, 2, 0)
    setCollisionEnabled(name, false)
    game.bird = name
    game.state = "aim"
end

local function startLevel(index)
    game.levelIndex = index
    game.pigs = 0
    game.pigsPopped = 0
    game.birdIndex = 0
    game.birdsSaved = 0
    game.shots = 0
    game.levelTime = 0
    game.stateTime = 0
    game.cutLinks = {}
    game.sleepers = {}
    game.lastScore = -1
    setPhysicsEnabled(false)
    clearParticlesNative()
    objects.world = {}
    objects.joints = {}
    deadBlocks = {}
    scoreTable = {blocks = {score = 0}}
    game.saveFailedNow = false
    -- A level that does not load leaves the last one's table: never play that world under this name.
    loadedObjects = nil
    -- Both trajectory slots: the last level's shots are not this level's.
    startNewTrajectory()
    startNewTrajectory()
    local file = levelList[index] .. ".lua"
    loadLevel(levelList[index])
    local level = loadedObjects
    if type(level) ~= "table" then
        _G.error("Unable to load level " .. file .. ": the file is missing or damaged: " .. _G.tostring(levelFailure))
    end
    checkLevelFields(level, file)
    if type(blockTable.themes[level.theme]) ~= "table" then
        _G.error(file .. ": the level names the unknown theme " .. level.theme)
    end
    game.level = level
    print("Starting " .. level.filename .. "\n")

    setTheme(level.theme)
    game.theme = blockTable.themes[level.theme]
    local sky = game.theme.skyColor
    setBGColor(sky.r, sky.g, sky.b)
    for _, s in ipairs(level.themeSprites or {}) do
        createThemeSprite(s.id, s.sprite, s.x, s.y, s.scale or 1, s.scale or 1, 0, s.layer, s.rotationSpeed or 0,
                          s.mirrored == true)
    end
    for _, cloud in ipairs(level.clouds or {}) do
        createThemeSprite(cloud.id, cloud.sprite, cloud.x, cloud.y, 1, 1, 0, cloud.layer, 0, false)
    end

    local limits = level.limits
    setLevelLimits(limits.minX, limits.minY, limits.maxX, limits.maxY)
    setParticleSystemLimits(limits.minX * UNIT, limits.maxX * UNIT)

    local ground = blockTable.blocks.Ground
    createBox("ground", ground.sprite, 50, 5, 200, 10, 0, 0.9, 0, true, false, 0)
    objects.world.ground.material = ground.material
    setMaterial("ground", ground.material)

    local names = {}
    for name in pairs(level.world) do
        names[#names + 1] = name
    end
    table.sort(names)
    for _, name in ipairs(names) do
        local o = level.world[name]
        local def = definitionOf(name, o.definition)
        createObject(name, def, o.x, o.y, o.angle)
        if def.pig then
            game.pigs = game.pigs + 1
        end
        if not def.static and not o.awake then
            game.sleepers[#game.sleepers + 1] = name
        end
    end
    for _, joint in ipairs(level.joints or {}) do
        createJoint(joint)
    end
    for _, rope in ipairs(level.ropes or {}) do
        createJoints(rope)
    end
    for _, push in ipairs(level.pushes or {}) do
        setAngularVelocity(push.object, push.spin)
    end
    -- A gust sets what hangs swinging.
    for _, gust in ipairs(level.gusts or {}) do
        setVelocity(gust.object, gust.vx, gust.vy)
    end

    clipText(TEXTS, "LEVEL_" .. index .. "_TEXT", 440)
    game.intro = clippedText.lines
    prepareBird()
    setPhysicsEnabled(true)
    setGameOn(true)
end

local function startGame()
    -- The game counts the wheel's notches itself (updateCamera); the application's zoom follows the world scale.
    enableSmoothZooming(false)
    setIsMultitouchMouseWheelSimulationEnabled(true)
    setMaxWorldScale(4)
    setPhysicsSimulationScale(1)
    -- The slingshot needs the cursor's absolute position, which a captured mouse does not report.
    captureMouse(false)
    game.clickTouches = doesMouseClickSetsTouchCount()
    requestLatestVersionNumber()
    checkForUpdates()
    setMenuParticlesScale(1)
    enableInGameParticlesNative(true)
    startLevel(1)
end

local function launch(pullX, pullY)
    local name = game.bird
    local record = objects.world[name]
    local vx, vy = -pullX * launchFactor, -pullY * launchFactor
    setObjectParameter(name, 2, 1)
    setCollisionEnabled(name, true)
    setRotation(name, 0)
    if record.useLegacyCollisionPath then
        setVelocity(name, vx, vy)
    else
        applyImpulse(name, vx * record.mass, vy * record.mass, record.x, record.y)
    end
    playSound("launch", 1, LAUNCH_TRACK)
    if game.shots == 0 then
        scoreTable.blocks.score = 0
    end
    game.shots = game.shots + 1
    startNewTrajectory()
    game.state = "fly"
    game.stateTime = 0
    game.stepTime = 0
    game.trailTime = 0
    game.stillTime = 0
    game.birdHit = false
end

local function updateAim()
    if isMouseCaptured() then
        captureMouse(false)
    end
    if not keyPressed.LBUTTON then
        return
    end
    local x, y = cursorInWorld()
    local scale = view()
    local reach = pickRadius / (UNIT * scale)
    for _, name in ipairs(getIntersectingObjects({x = x, y = y, left = -reach, right = reach, down = -reach, up = reach})) do
        if name == game.bird then
            local lx, ly = getLocalPoint(name, x, y)
            if math.sqrt(lx * lx + ly * ly) <= reach then
                game.state = "drag"
                game.pullX, game.pullY = 0, 0
            end
        end
    end
end

local function updateDrag()
    local sling = game.level.slingshot
    local x, y = cursorInWorld()
    local px, py = x - sling.x, y - sling.y
    local length = math.sqrt(px * px + py * py)
    if length > maxPull then
        px, py = px * maxPull / length, py * maxPull / length
    end
    -- The held bird stays clear of the ground's collision skin: touching it at the release would count as
    -- the bird's first hit, a puff where it starts and no flight path.
    local ground, bird = objects.world.ground, objects.world[game.bird]
    local lowest = ground.y - ground.height / 2 - (bird.radius or bird.height / 2) - GROUND_CLEARANCE - sling.y
    if py > lowest then
        py = lowest
    end
    length = math.sqrt(px * px + py * py)
    game.pullX, game.pullY = px, py
    setPosition(game.bird, sling.x + px, sling.y + py)
    -- Something movable in the first stretch of the shot turns the band red.
    local hits = getRayCastedObjects({x1 = sling.x + px, y1 = sling.y + py, x2 = sling.x - 3 * px, y2 = sling.y - 3 * py})
    game.aimBlocked = #hits > 0
    if keyReleased.LBUTTON then
        if length >= 0.5 then
            launch(px, py)
        else
            setPosition(game.bird, sling.x, sling.y)
            game.state = "aim"
        end
    end
end

local function updateFlight(dt)
    local record = objects.world[game.bird]
    game.trailTime = game.trailTime + dt
    if not game.birdHit and game.trailTime >= 0.05 then
        addToTrajectory(1, record.x * UNIT, record.y * UNIT)
        game.trailTime = 0
    end
end

-- Whether the object's body lies outside the level (below it: under its lowest line). The body, not the
-- drawn pose, which trails it by a part of a step that depends on the frame times.
local function outside(name)
    local limits = game.level.limits
    local x, y = getWorldPoint(name, 0, 0)
    return x ~= nil and (x < limits.minX or x > limits.maxX or y < limits.minY or y > limits.maxY)
end

local function vanish()
    local record = objects.world[game.bird]
    setSprite(game.bird, "BIRD_SPECIAL")
    particles.addParticles("smokePuff", 4, record.x * UNIT, record.y * UNIT, 30, 30, 0, false, true)
    game.state = "vanish"
    game.stateTime = 0
    game.stepTime = 0
end

local function finishBird()
    removeObject(game.bird)
    objects.world[game.bird] = nil
    if game.pigs > 0 and game.birdIndex < #game.level.birds then
        prepareBird()
    else
        game.state = "wait"
        game.stateTime = 0
    end
end

local function enterWon()
    game.birdsSaved = birdsLeft()
    game.state = "won"
    game.stateTime = 0
    local score = currentScore()
    local key = "Level" .. game.levelIndex
    game.stars = 0
    for _, limit in ipairs(starTable[key]) do
        if score >= limit then
            game.stars = game.stars + 1
        end
    end
    -- Only a new best is saved: a score that does not beat the stored one loses nothing.
    if type(highscores[key]) ~= "number" or highscores[key] < score then
        highscores[key] = score
        -- A score that cannot be saved does not end the game: the player is told once.
        local saved, failure = _G.pcall(saveLuaFile, "highscores.lua", "highscores", true)
        if not saved and not game.saveFailureTold then
            game.saveFailureTold = true
            -- The file's name and the system's reason, without the folder.
            game.saveFailedNow = _G.tostring(failure):match("([^/]*)$")
        end
    end
    playSound("level_won", 1, JINGLE_TRACK)
    setGameOn(false)
    setPhysicsEnabled(false)
    clearParticlesNative()
    particles.addParticles("stars", 30, screenWidth / 2, screenHeight / 2, screenWidth / 3, 40, 0, false, true)
end

local function enterFailed()
    game.state = "failed"
    game.stateTime = 0
    setGameOn(false)
    playSound("level_failed", 1, JINGLE_TRACK)
end

local function clicked()
    return keyPressed.LBUTTON or (game.clickTouches and touchcount > 0)
end

local function updateResult(dt)
    updateMenuParticlesNative(dt)
    if game.stateTime < 0.5 then
        return
    end
    if game.state == "won" and clicked() then
        startLevel(game.levelIndex % #levelList + 1)
    elseif game.state == "failed" and (clicked() or keyPressed.R) then
        startLevel(game.levelIndex)
    end
end

-- Level scenery and machinery that run while the level plays.
local function updateLevel(dt)
    local level = game.level
    for _, push in ipairs(level.pushes or {}) do
        local record = objects.world[push.object]
        if record and game.levelTime < push.time and getAngularVelocity(push.object) < push.spin then
            applyForce(push.object, push.fx, push.fy, record.x, record.y)
        end
    end
    -- Air drag against the velocity of the frame before: a swing dies down in seconds.
    for _, drag in ipairs(level.drags or {}) do
        local record = objects.world[drag.object]
        -- A body at rest gets no force: a force would keep it awake.
        if record and drag.x and dt > 0 and (record.x ~= drag.x or record.y ~= drag.y) then
            local k = -drag.factor * record.mass / dt
            applyForce(drag.object, k * (record.x - drag.x), k * (record.y - drag.y), record.x, record.y)
        end
        drag.x, drag.y = record and record.x, record and record.y
    end
    for _, start in ipairs(level.motors or {}) do
        if not start.started and game.levelTime >= start.after then
            start.started = true
            setJointParameters({name = start.joint, motorSpeed = start.motorSpeed})
        end
    end
    for name, joint in pairs(objects.joints) do
        if joint.backAndForth == true then
            checkJointLimits(name)
        end
    end
    for _, cloud in ipairs(level.clouds or {}) do
        cloud.x = cloud.x + cloud.speed * dt
        if cloud.x > cloud.wrapAt then
            -- Back to the left edge as the other cloud shape.
            cloud.x = cloud.startX
            removeThemeSprite(cloud.id, cloud.layer)
            createThemeSprite(cloud.id, cloud.sprite, cloud.x, cloud.y, 1, 1, 0, cloud.layer, 0, false)
            cloud.sprite, cloud.other = cloud.other, cloud.sprite
            setThemeSprite(cloud.id, cloud.sprite, cloud.layer)
        else
            modifyThemeSprite(cloud.id, cloud.x, cloud.y, 1, 1, 0, cloud.layer)
        end
    end
    rotateThemeSprites(dt)
    local ambient = level.ambient
    if ambient and isPhysicsEnabled() then
        game.ambientTime = (game.ambientTime or 0) + dt
        if game.ambientTime >= ambient.every then
            game.ambientTime = 0
            particles.addParticles(ambient.type, ambient.count, ambient.x, ambient.y, ambient.width, ambient.height, 0,
                                   true, false)
        end
    end
end

local function updateCamera()
    local before = game.zoom
    local scale0, left0, top0 = view()
    -- Every notch since the last frame counts.
    if cursor.wheelTriggered then
        game.zoomNotches = math.max(-NOTCHES_OUT, math.min((game.zoomNotches or 0) + cursor.wheel, NOTCHES_IN))
        game.zoom = 1 + ZOOM_STEP * game.zoomNotches
    end
    -- The point under the pointer stays there, as far as the pan's range allows.
    local cx, cy = cursor.x or 0, cursor.y or 0
    local scale, left, top = view()
    if game.zoom ~= before then
        game.panX = (game.panX or 0) + (cx / scale0 + left0) - (cx / scale + left)
        game.panY = (game.panY or 0) - (cy / scale0 + top0) + (cy / scale + top)
    end
    local width, height = screenWidth / frameScale(), screenHeight / frameScale()
    game.panX = math.max(0, math.min(game.panX or 0, width - width / game.zoom))
    game.panY = math.max(0, math.min(game.panY or 0, height - height / game.zoom))
    scale, left, top = view()
    setWorldScale(scale)
    setTopLeft(left, top)
end

local function handleKeys()
    if keyPressed.ESCAPE then
        requestExit()
    end
    if keyPressed.F then
        setFullScreenMode(not isInFullScreenMode())
    end
end

function update(dt)
    game.time = game.time + dt
    if game.state == "start" then
        startGame()
    end
    handleKeys()
    updateCamera()
    game.levelTime = game.levelTime + dt
    game.stateTime = game.stateTime + dt
    local state = game.state
    if state == "aim" then
        updateAim()
    elseif state == "drag" then
        updateDrag()
    elseif state == "fly" then
        updateFlight(dt)
    elseif state == "won" or state == "failed" then
        updateResult(dt)
    end
    if game.state ~= "won" and game.state ~= "failed" then
        updateLevel(dt)
        if game.pigs > 0 and game.state == "wait" and game.stateTime > 1 and
            (not hasMovingObjects or game.stateTime > SETTLE_LIMIT) then
            enterFailed()
        end
    end
    local score = currentScore()
    if score ~= game.lastScore then
        game.lastScore = score
        settings.lastScore = score
    end
end

-- Whatever leaves the level goes as if destroyed: a pig that leaves counts as popped. The bird in
-- flight vanishes by its own rule.
local function dropLeavers()
    for name, record in pairs(objects.world) do
        if record.mass > 0 and name ~= game.bird and not deadBlocks[name] and outside(name) then
            deadBlocks[name] = record
        end
    end
end

-- The bird's end and the level's win, after each physics step: the same shot flies, ends and scores the
-- same whatever the frame times (the win stops the world at that step).
local function stepRules()
    -- Towers stand still until something hits them, asleep from their first step on: by then their resting
    -- contacts are made, so a hit wakes a tower whole. Asleep from the start, each of those contacts would begin
    -- only when the hit moves one side, and count as a blow.
    for _, name in ipairs(game.sleepers) do
        setSleeping(name, true)
    end
    game.sleepers = {}
    game.stepTime = (game.stepTime or 0) + STEP
    if game.state == "fly" then
        if getVelocity(game.bird) < 0.5 then
            game.stillTime = game.stillTime + STEP
        else
            game.stillTime = 0
        end
        if outside(game.bird) or game.stillTime > 1 or game.stepTime > 10 then
            vanish()
        end
    elseif game.state == "vanish" and game.stepTime >= 0.5 then
        finishBird()
    end
    if game.pigs == 0 and game.state ~= "won" and game.state ~= "failed" then
        game.winTime = (game.winTime or 0) + STEP
        if game.winTime > 1.5 then
            game.winTime = 0
            enterWon()
        end
    end
end

-- Destroyed objects leave the world here, after the physics step; they stay listed in deadBlocks.
function removeBlocks()
    dropLeavers()
    for _, link in ipairs(game.cutLinks) do
        local below = {}
        for name, joint in pairs(objects.joints) do
            if joint.end1 == link then
                below[#below + 1] = name
            end
        end
        for _, name in ipairs(below) do
            destroyJoint(name)
        end
    end
    game.cutLinks = {}
    for name, record in pairs(deadBlocks) do
        if not record.removed and objects.world[name] then
            record.removed = true
            local material = blockTable.materials[record.material] or {}
            if material.particle then
                particles.addParticles(material.particle, 8, record.x * UNIT, record.y * UNIT, 30, 30, 0, false, false)
            end
            if material.breakSound and not record.isPig then
                playSound(material.breakSound, 1, HIT_TRACK)
            end
            removeJointsFromObject(name)
            removeObject(name)
            objects.world[name] = nil
            if record.isPig then
                game.pigs = game.pigs - 1
                game.pigsPopped = game.pigsPopped + 1
                playSound("pig_pop", 1, HIT_TRACK)
            end
        end
    end
    stepRules()
end

local function hitSound(name, strength)
    local record = objects.world[name]
    local material = record and blockTable.materials[record.material]
    if material and material.hitSound then
        playSound(material.hitSound, math.min(1, strength / 10), HIT_TRACK)
    end
end

function birdCollision(bird, other, damage, value)
    local record = objects.world[bird]
    local target = objects.world[other]
    if not game.birdHit and bird == game.bird then
        game.birdHit = true
        addPuffToTrajectory(1, record.x * UNIT, record.y * UNIT)
    end
    if value > 0 then
        -- The block score counts what the birds break too.
        scoreTable.blocks.score = scoreTable.blocks.score + 10 * value
    end
    if damage > 2 then
        hitSound(other, damage)
        local feathers = blockTable.blocks[record.definition].feather
        particles.addParticles(feathers, 3, record.x * UNIT, record.y * UNIT, 20, 20, 0, false, false)
    end
    -- A bird cuts the rope it hits; the joint goes after the physics step.
    if target and target.definition == "ROPE_LINK" then
        game.cutLinks[#game.cutLinks + 1] = other
    end
end

function blockCollision(a, b, impact, damaged)
    if impact > 1.5 then
        hitSound(a, impact)
    end
    local record = objects.world[a]
    if damaged and impact > 4 and record then
        local material = blockTable.materials[record.material] or {}
        if material.particle then
            particles.addParticles(material.particle, 3, record.x * UNIT, record.y * UNIT, 20, 20, 0, false, false)
        end
    end
end

function setAnimationByName(name, animation)
    local record = objects.world[name]
    if record then
        record.animation = animation
    end
end

-- Pigs blink slowly, look startled while they move fast and dizzy while they lie tilted.
function selectObjectAnimation(name, speed, direction, dt)
    local record = objects.world[name]
    record.animTimer = record.animTimer + dt
    local tilt = getAngle(name) % (2 * math.pi)
    if speed > 4 then
        record.animFrame = 3
    elseif tilt > 0.5 and tilt < 2 * math.pi - 0.5 then
        record.animFrame = 4
    elseif record.animTimer > 3 then
        record.animTimer = 0
        record.animFrame = 2
    elseif record.animTimer > 0.2 then
        record.animFrame = 1
    end
end

function gamePaused()
    game.paused = true
end

function gameResumed()
    game.paused = false
end

function latestVersionNumberReceived(version, address)
    -- A reply that names no version has nothing to show.
    game.newVersion = version ~= "" and version or nil
    game.newVersionAddress = address
end

function updateAvailable(available)
    game.updateAvailable = available
end

local function drawWorld()
    local scale, left, top = view()
    if game.theme.layerByLayer then
        for i = 0, #game.theme.bgLayers - 1 do
            drawLayer(i)
        end
    else
        drawBackgroundNative()
    end
    local sling = game.level.slingshot
    setRenderState(-left, -top, scale, scale, 0, 0, 0)
    drawCompoSprite("SLINGSHOT", sling.x * UNIT, 0)
    -- The bands end at the bird's middle, under the bird.
    if game.state == "drag" then
        local bird = objects.world[game.bird]
        local r, g, b = 80, 40, 20
        if game.aimBlocked then
            r, g, b = 200, 30, 30
        end
        for _, dx in ipairs({-0.5, 0.5}) do
            drawLine2D((sling.x + dx) * UNIT, sling.y * UNIT, bird.x * UNIT, bird.y * UNIT, 3, r, g, b, 255)
        end
    end
    drawGameNative()
    setRenderState(-left, -top, scale, scale, 0, 0, 0)
    for _, chain in ipairs(game.level.chains or {}) do
        local joint = objects.joints[chain.joint]
        if joint and objects.world[chain.object] then
            for _, p in ipairs(chain.points) do
                local x, y = getWorldPoint(chain.object, p[1], p[2])
                drawLine2D(joint.x1 * UNIT, joint.y1 * UNIT, x * UNIT, y * UNIT, 2, 60, 60, 60, 255)
            end
        end
    end
    drawLevelParticlesNative(1)
    drawLevelParticlesNative(2)
    drawForegroundNative()
end

-- HUD text: white on a dark backdrop, readable over clouds, sky and the dimmed result screen.
local function hudText(s, x, y, anchor)
    local width, height = res.getStringWidth(s), res.getFontHeight()
    local left = x
    if anchor == "RIGHT" then
        left = x - width
    elseif anchor == "HCENTER" then
        left = x - width / 2
    end
    -- As high as the line, so that the bands of lines set one under the other do not overlap.
    drawRect(0, 0, 0, 0.5, left - 6, y, left + width + 6, y + height, false)
    res.drawString("", s, x, y, "TOP", anchor or "LEFT")
end

-- The score panel sprite (320 x 90) is drawn centred at (width - 170, 55).
local function scorePanelLeft(width)
    return width - 330
end
local SCORE_PANEL_BOTTOM = 100

-- Whether a HUD line set at the left margin in the current font ends, band and all, left of x.
local function fitsLeftOf(s, x)
    return 20 + res.getStringWidth(s) + 6 <= x
end

local function drawHud()
    local width, height = screenWidth, screenHeight
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    -- The left column under the title: each line with how far down the next one starts.
    local name = text("LEVEL_NAME", "%%N", game.levelIndex)
    name = string.gsub(name, "%%T", text("LEVEL_" .. game.levelIndex .. "_TITLE"))
    local lines = {{name, 30}}
    if game.levelTime < 5 then
        for _, s in ipairs(game.intro) do
            lines[#lines + 1] = {s, 28}
        end
    else
        lines[#lines + 1] = {text("LAST_SCORE", "%%S", string.format("%d", game.previousScore)), 30}
    end
    lines[#lines + 1] = {text("BIRDS_LEFT", "%%S", birdsLeft()), 30}

    -- In a narrow view the title shrinks and the lines start below the score panel, so that
    -- none runs under it.
    local panelLeft = scorePanelLeft(width)
    res.useFont("DejaVuSans-40")
    if not fitsLeftOf(text("TITLE"), panelLeft) then
        res.useFont("DejaVuSans-24")
    end
    hudText(text("TITLE"), 20, 10)
    res.useFont("DejaVuSans-24")
    local y = 60
    for _, line in ipairs(lines) do
        if not fitsLeftOf(line[1], panelLeft) then
            y = SCORE_PANEL_BOTTOM + 8
        end
    end
    for _, line in ipairs(lines) do
        hudText(line[1], 20, y)
        y = y + line[2]
    end

    -- A sprite, which both renderers draw alike.
    res.drawSprite("SCORE_PANEL", width - 170, 55)
    res.drawString("", text("SCORE", "%%S", string.format("%d", currentScore())), width - 24, 20, "TOP", "RIGHT")
    local best = highscores["Level" .. game.levelIndex]
    if type(best) == "number" then
        res.drawString("", text("HIGHSCORE", "%%S", string.format("%d", best)), width - 24, 56, "TOP", "RIGHT")
    end
    if game.newVersion then
        hudText(text("NEW_VERSION", "%%S", game.newVersion), width / 2, height - 40, "HCENTER")
    end
end

local function drawResult()
    local width, height = screenWidth, screenHeight
    res.useFont("DejaVuSans-40")
    local cx, cy = width / 2, height / 2
    if game.state == "won" then
        -- The confetti flies behind the stars and the button.
        drawMenuParticlesNative()
        res.drawString("", text("LEVEL_WON"), cx, cy - 120, "TOP", "HCENTER")
        for i = 1, 3 do
            local star = "STAR_EMPTY"
            if i <= game.stars then
                star = "STAR_FULL"
            end
            res.drawSprite(star, cx + (i - 2) * 60, cy - 30)
        end
        res.useFont("DejaVuSans-24")
        local next = "CLICK_NEXT"
        if game.levelIndex == #levelList then
            next = "ALL_DONE"
        end
        res.drawSprite("BUTTON", cx, cy + 60)
        res.drawString("", text(next), cx, cy + 48, "TOP", "HCENTER")
        if game.saveFailedNow then
            hudText(text("SCORE_NOT_SAVED"), cx, cy + 100, "HCENTER")
            hudText(game.saveFailedNow, cx, cy + 100 + res.getFontHeight(), "HCENTER")
        end
    else
        res.drawString("", text("LEVEL_FAILED"), cx, cy - 60, "TOP", "HCENTER")
        res.useFont("DejaVuSans-24")
        res.drawSprite("BUTTON", cx, cy + 30)
        res.drawString("", text("CLICK_RETRY"), cx, cy + 18, "TOP", "HCENTER")
    end
end

function draw()
    drawWorld()
    local result = game.state == "won" or game.state == "failed"
    if result then
        -- The world dims; the HUD and the result stay bright above it.
        drawRect(0, 0, 0, 0.45, 0, 0, screenWidth, screenHeight, false)
    end
    drawHud()
    if result then
        drawResult()
    end
    setRenderState(0, 0, 1, 1, 0, 0, 0)
    res.drawSprite("CURSOR", cursor.x or 0, cursor.y or 0)
end
