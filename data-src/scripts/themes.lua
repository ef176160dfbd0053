-- Scenery: sky and ground colours, background and foreground layers {name, sprite, parallax, scale, scroll speed}.
-- The sky tile fades in from clear, so the sky colour above it is the theme's; each ground tile's soil is the
-- theme's ground colour, which fills below it.
THEME_MEADOW = {
    skyColor = {r = 110, g = 190, b = 240},
    groundColor = {r = 120, g = 80, b = 40},
    bgLayers = {{"sky", "SKY_TILE", 0.1, 4}, {"hills", "HILLS_TILE", 0.5, 1}},
    fgLayers = {{"ground", "GROUND_TILE", 1, 1}}
}
THEME_STONE = {
    skyColor = {r = 150, g = 175, b = 200},
    groundColor = {r = 95, g = 90, b = 85},
    bgLayers = {{"sky", "SKY_TILE", 0.1, 4}, {"hills", "HILLS_TILE", 0.5, 1.5}},
    fgLayers = {{"ground", "GROUND_TILE_STONE", 1, 1}},
    layerByLayer = true
}
THEME_DUSK = {
    skyColor = {r = 200, g = 140, b = 120},
    groundColor = {r = 70, g = 50, b = 40},
    bgLayers = {{"sky", "SKY_TILE", 0.1, 4}, {"hills", "HILLS_TILE", 0.4, 1, 0.1}},
    fgLayers = {{"ground", "GROUND_TILE_DUSK", 1, 1}}
}
