-- Level 3: a house of polygon blocks behind a stone wall, and a pig riding a lift behind the wall: out of
-- a bird's reach while the lift is down.
filename = "Level3.lua"
theme = "THEME_DUSK"
camera = {x = 0, bottom = 124}
slingshot = {x = 8, y = -5.5}
birds = {"BIRD_RED", "BIRD_RED", "BIRD_HEAVY"}
limits = {minX = -20, minY = -200, maxX = 120, maxY = 20}
themeSprites = {
    {id = "sun", sprite = "SUN", x = 1000, y = -600, layer = 0, rotationSpeed = 0.5},
    {id = "cloudC", sprite = "CLOUD_2", x = 300, y = -820, layer = 1},
    {id = "cloudD", sprite = "CLOUD_1", x = 900, y = -760, layer = 1, mirrored = true}
}
ambient = {type = "fireflies", every = 0.4, count = 2, x = 320, y = -600, width = 640, height = 300}
world = {
    wall1 = {name = "wall1", definition = "STONE_WALL", x = 24, y = -1, angle = 0},
    wall2 = {name = "wall2", definition = "STONE_WALL", x = 24, y = -3, angle = 0},
    wall3 = {name = "wall3", definition = "STONE_WALL", x = 24, y = -5, angle = 0},
    houseL = {name = "houseL", definition = "WOOD_4X1", x = 39.5, y = -2, angle = 1.5707964},
    houseR = {name = "houseR", definition = "WOOD_4X1", x = 46.5, y = -2, angle = 1.5707964},
    pig1 = {name = "pig1", definition = "PIG", x = 43, y = -1, angle = 0},
    beam = {name = "beam", definition = "WOOD_8X1", x = 43, y = -4.5, angle = 0},
    roofL = {name = "roofL", definition = "WOOD_TRIANGLE", x = 42, y = -6, angle = 4.712389},
    roofR = {name = "roofR", definition = "WOOD_TRIANGLE", x = 44, y = -6, angle = 0},
    gem1 = {name = "gem1", definition = "GLASS_HEXAGON", x = 36, y = -0.866, angle = 0},
    gem2 = {name = "gem2", definition = "STONE_HEXAGON", x = 50, y = -0.866, angle = 0},
    liftBase = {name = "liftBase", definition = "STATIC_2X2", x = 32, y = -0.5, angle = 0},
    lift = {name = "lift", definition = "PLATFORM", x = 32, y = -3, angle = 0, awake = true},
    pig2 = {name = "pig2", definition = "PIG_SMALL", x = 32, y = -4.25, angle = 0, awake = true}
}
joints = {
    {type = 4, name = "liftSlide", end1 = "liftBase", end2 = "lift", x1 = 0, y1 = 0, worldAxisX = 0, worldAxisY = 1,
     lowerLimit = -6, upperLimit = 0, motorSpeed = 0, maxTorque = 10000}
}
motors = {
    {joint = "liftSlide", after = 1, motorSpeed = -2}
}
