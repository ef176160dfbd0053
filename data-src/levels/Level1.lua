-- Level 1: a wooden tower with one pig on flat ground.
filename = "Level1.lua"
theme = "THEME_MEADOW"
camera = {x = 0, bottom = 124}
slingshot = {x = 8, y = -5.5}
birds = {"BIRD_RED", "BIRD_RED", "BIRD_RED"}
limits = {minX = -20, minY = -200, maxX = 120, maxY = 20}
themeSprites = {
    {id = "sun", sprite = "SUN", x = 1100, y = -600, layer = 0}
}
clouds = {
    {id = "cloudA", sprite = "CLOUD_1", other = "CLOUD_2", x = 200, y = -830, layer = 1, speed = 12,
     startX = -150, wrapAt = 1500},
    {id = "cloudB", sprite = "CLOUD_2", other = "CLOUD_1", x = 1490, y = -780, layer = 1, speed = 8,
     startX = -150, wrapAt = 1500}
}
world = {
    plankL1 = {name = "plankL1", definition = "WOOD_4X1", x = 41.5, y = -2, angle = 1.5707964},
    plankR1 = {name = "plankR1", definition = "WOOD_4X1", x = 46.5, y = -2, angle = 1.5707964},
    pig1 = {name = "pig1", definition = "PIG", x = 44, y = -1, angle = 0},
    beam1 = {name = "beam1", definition = "WOOD_8X1", x = 44, y = -4.5, angle = 0},
    plankL2 = {name = "plankL2", definition = "WOOD_4X1", x = 41.5, y = -7, angle = 1.5707964},
    plankR2 = {name = "plankR2", definition = "WOOD_4X1", x = 46.5, y = -7, angle = 1.5707964},
    glass1 = {name = "glass1", definition = "GLASS_2X2", x = 44, y = -6, angle = 0},
    beam2 = {name = "beam2", definition = "WOOD_8X1", x = 44, y = -9.5, angle = 0},
    top = {name = "top", definition = "WOOD_2X1", x = 44, y = -10.5, angle = 0},
    deco1 = {name = "deco1", definition = "DECO_STAR", x = 30, y = -0.5, angle = 0}
}
