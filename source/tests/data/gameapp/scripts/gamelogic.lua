-- Game logic of the application tests: each callback is recorded in "calls";
-- the frame draws a green square in update and a red rectangle in draw on blue.
calls = {}
wheelSeen = {}

local function record(name)
    calls[#calls + 1] = name
end

record("compiled")

function updateValues()
    record("updateValues")
end

function createStartUpAssets()
    record("createStartUpAssets")
    if not withoutAudio then
        res.createAudioOutput(1, 16, 22050)
    end
    setBGColor(0, 0, 255)
    -- The start-up leaves the input idle whatever the scripts asked.
    enableSmoothZooming(false)
    setIsMultitouchMouseWheelSimulationEnabled(false)
end

function update(dt)
    record("update")
    wheelSeen[#wheelSeen + 1] = cursor.wheelTriggered == true
    drawRect(0, 1, 0, 1, 0, 0, 4, 4, false)
end

function draw()
    record("draw")
    drawRect(1, 0, 0, 1, 10, 10, 30, 20, false)
end

function gameResumed()
    record("gameResumed")
end

function gamePaused()
    record("gamePaused")
end
