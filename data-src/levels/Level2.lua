-- Level 2: stone and glass, a sign swinging on its hinge, a weight on a rope (within a high shot's reach)
-- over a pig, and a log rolling away from that pig towards the tower. The rope's links hang end to end on
-- hinges; gusts set the weight and the sign swinging at the start and the air slows their swings, the sign's
-- while the introduction shows. The air slows the log too: it comes to rest before the tower. Nothing ties the
-- sign to the tower: each breaks only where something hits it.
filename = "Level2.lua"
theme = "THEME_STONE"
camera = {x = 0, bottom = 124}
slingshot = {x = 8, y = -5.5}
birds = {"BIRD_RED", "BIRD_HEAVY", "BIRD_RED"}
limits = {minX = -20, minY = -200, maxX = 120, maxY = 20}
themeSprites = {
    {id = "sun", sprite = "SUN", x = 1000, y = -600, layer = 0, scale = 0.8}
}
world = {
    stoneL = {name = "stoneL", definition = "STONE_4X1", x = 40.5, y = -2, angle = 1.5707964},
    stoneR = {name = "stoneR", definition = "STONE_4X1", x = 45.5, y = -2, angle = 1.5707964},
    pig1 = {name = "pig1", definition = "PIG", x = 43, y = -1, angle = 0},
    slab = {name = "slab", definition = "STONE_8X1", x = 43, y = -4.5, angle = 0},
    glassTop = {name = "glassTop", definition = "GLASS_2X2", x = 43, y = -6, angle = 0},
    glassL = {name = "glassL", definition = "GLASS_1X1", x = 40, y = -5.5, angle = 0},
    glassR = {name = "glassR", definition = "GLASS_1X1", x = 46, y = -5.5, angle = 0},
    signPost = {name = "signPost", definition = "STATIC_2X2", x = 30, y = -16, angle = 0},
    sign = {name = "sign", definition = "SIGN", x = 30, y = -12, angle = 0, awake = true},
    ropeAnchor = {name = "ropeAnchor", definition = "STATIC_2X2", x = 24, y = -19, angle = 0},
    link1 = {name = "link1", definition = "ROPE_LINK", x = 24, y = -17.5, angle = 0, awake = true},
    link2 = {name = "link2", definition = "ROPE_LINK", x = 24, y = -16.5, angle = 0, awake = true},
    link3 = {name = "link3", definition = "ROPE_LINK", x = 24, y = -15.5, angle = 0, awake = true},
    link4 = {name = "link4", definition = "ROPE_LINK", x = 24, y = -14.5, angle = 0, awake = true},
    weight = {name = "weight", definition = "STONE_2X2", x = 24, y = -13, angle = 0, awake = true},
    pig2 = {name = "pig2", definition = "PIG_SMALL", x = 24, y = -0.75, angle = 0},
    log = {name = "log", definition = "WOOD_CIRCLE", x = 28, y = -1, angle = 0, awake = true}
}
joints = {
    {type = 3, name = "signHinge", end1 = "signPost", end2 = "sign", x1 = 0, y1 = 1, limit = true,
     lowerLimit = -0.7, upperLimit = 0.7}
}
ropes = {
    {
        {type = 3, name = "rope1", end1 = "ropeAnchor", end2 = "link1", x1 = 0, y1 = 1},
        {type = 3, name = "rope2", end1 = "link1", end2 = "link2", x1 = 0, y1 = 0.5},
        {type = 3, name = "rope3", end1 = "link2", end2 = "link3", x1 = 0, y1 = 0.5},
        {type = 3, name = "rope4", end1 = "link3", end2 = "link4", x1 = 0, y1 = 0.5},
        {type = 3, name = "rope5", end1 = "link4", end2 = "weight", x1 = 0, y1 = 0.5}
    }
}
chains = {
    {object = "sign", joint = "signHinge", points = {{-1.2, -1}, {1.2, -1}}}
}
drags = {
    {object = "weight", factor = 0.7},
    {object = "sign", factor = 0.3},
    {object = "log", factor = 1.5}
}
pushes = {
    {object = "log", fx = 30, fy = 0, time = 1.5, spin = 4}
}
gusts = {
    {object = "weight", vx = 6, vy = 0},
    {object = "sign", vx = 3, vy = 0}
}
