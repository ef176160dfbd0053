-- Glass blocks: sizes in physics units, each drawn by the sprite of the same size.
glassBlocks = {
    {definition = "GLASS_1X1", type = "box", sprite = "GLASS_1X1", width = 1, height = 1, material = "light",
     strength = 3, defence = 0.5, damageFactors = "block_glass", z = 4},
    {definition = "GLASS_2X1", type = "box", sprite = "GLASS_2X1", width = 2, height = 1, material = "light",
     strength = 3, defence = 0.5, damageFactors = "block_glass", z = 4},
    {definition = "GLASS_2X2", type = "box", sprite = "GLASS_2X2", width = 2, height = 2, material = "light",
     strength = 3, defence = 0.5, damageFactors = "block_glass", z = 4},
    {definition = "GLASS_4X1", type = "box", sprite = "GLASS_4X1", width = 4, height = 1, material = "light",
     strength = 3, defence = 0.5, damageFactors = "block_glass", z = 4},
    {definition = "GLASS_8X1", type = "box", sprite = "GLASS_8X1", width = 8, height = 1, material = "light",
     strength = 3, defence = 0.5, damageFactors = "block_glass", z = 4},
    {definition = "GLASS_CIRCLE", type = "circle", sprite = "GLASS_CIRCLE", radius = 1, material = "light",
     strength = 3, defence = 0.5, damageFactors = "block_glass", z = 5},
    {definition = "GLASS_TRIANGLE", type = "polygon", sprite = "GLASS_TRIANGLE", width = 2, height = 2,
     vertices = {{-1, 1}, {1, 1}, {-1, -1}}, material = "light", strength = 3, defence = 0.5,
     damageFactors = "block_glass", z = 4},
    {definition = "GLASS_HEXAGON", type = "polygon", sprite = "GLASS_HEXAGON", width = 2, height = 1.732,
     vertices = {{-1, 0}, {-0.5, -0.866}, {0.5, -0.866}, {1, 0}, {0.5, 0.866}, {-0.5, 0.866}},
     material = "light", strength = 3, defence = 0.5, damageFactors = "block_glass", z = 4}
}
