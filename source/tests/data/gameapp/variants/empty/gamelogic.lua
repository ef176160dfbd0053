-- Game logic that does nothing in its frame: what a frame costs around the scripts.
function updateValues()
end

function createStartUpAssets()
    res.createAudioOutput(1, 16, 22050)
end

function update(dt)
end

function draw()
end
