-- Wood blocks: sizes in physics units, each drawn by the sprite of the same size.
woodBlocks = {
    {definition = "WOOD_1X1", type = "box", sprite = "WOOD_1X1", width = 1, height = 1, material = "wood",
     strength = 6, defence = 1, damageFactors = "block_wood", z = 4},
    {definition = "WOOD_2X1", type = "box", sprite = "WOOD_2X1", width = 2, height = 1, material = "wood",
     strength = 6, defence = 1, damageFactors = "block_wood", z = 4},
    {definition = "WOOD_2X2", type = "box", sprite = "WOOD_2X2", width = 2, height = 2, material = "wood",
     strength = 6, defence = 1, damageFactors = "block_wood", z = 4},
    {definition = "WOOD_4X1", type = "box", sprite = "WOOD_4X1", width = 4, height = 1, material = "wood",
     strength = 6, defence = 1, damageFactors = "block_wood", z = 4},
    {definition = "WOOD_8X1", type = "box", sprite = "WOOD_8X1", width = 8, height = 1, material = "wood",
     strength = 6, defence = 1, damageFactors = "block_wood", z = 4},
    {definition = "WOOD_CIRCLE", type = "circle", sprite = "WOOD_CIRCLE", radius = 1, material = "wood",
     strength = 6, defence = 1, damageFactors = "block_wood", z = 5},
    {definition = "WOOD_TRIANGLE", type = "polygon", sprite = "WOOD_TRIANGLE", width = 2, height = 2,
     vertices = {{-1, 1}, {1, 1}, {-1, -1}}, material = "wood", strength = 6, defence = 1,
     damageFactors = "block_wood", z = 4},
    {definition = "WOOD_HEXAGON", type = "polygon", sprite = "WOOD_HEXAGON", width = 2, height = 1.732,
     vertices = {{-1, 0}, {-0.5, -0.866}, {0.5, -0.866}, {1, 0}, {0.5, 0.866}, {-0.5, 0.866}},
     material = "wood", strength = 6, defence = 1, damageFactors = "block_wood", z = 4}
}
