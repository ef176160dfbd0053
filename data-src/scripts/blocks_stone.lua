-- Stone blocks: sizes in physics units, each drawn by the sprite of the same size.
stoneBlocks = {
    {definition = "STONE_1X1", type = "box", sprite = "STONE_1X1", width = 1, height = 1, material = "rock",
     strength = 14, defence = 2, damageFactors = "block_rock", z = 4},
    {definition = "STONE_2X1", type = "box", sprite = "STONE_2X1", width = 2, height = 1, material = "rock",
     strength = 14, defence = 2, damageFactors = "block_rock", z = 4},
    {definition = "STONE_2X2", type = "box", sprite = "STONE_2X2", width = 2, height = 2, material = "rock",
     strength = 14, defence = 2, damageFactors = "block_rock", z = 4},
    {definition = "STONE_4X1", type = "box", sprite = "STONE_4X1", width = 4, height = 1, material = "rock",
     strength = 14, defence = 2, damageFactors = "block_rock", z = 4},
    {definition = "STONE_8X1", type = "box", sprite = "STONE_8X1", width = 8, height = 1, material = "rock",
     strength = 14, defence = 2, damageFactors = "block_rock", z = 4},
    {definition = "STONE_CIRCLE", type = "circle", sprite = "STONE_CIRCLE", radius = 1, material = "rock",
     strength = 14, defence = 2, damageFactors = "block_rock", z = 5},
    {definition = "STONE_TRIANGLE", type = "polygon", sprite = "STONE_TRIANGLE", width = 2, height = 2,
     vertices = {{-1, 1}, {1, 1}, {-1, -1}}, material = "rock", strength = 14, defence = 2,
     damageFactors = "block_rock", z = 4},
    {definition = "STONE_HEXAGON", type = "polygon", sprite = "STONE_HEXAGON", width = 2, height = 1.732,
     vertices = {{-1, 0}, {-0.5, -0.866}, {0.5, -0.866}, {1, 0}, {0.5, 0.866}, {-0.5, 0.866}},
     material = "rock", strength = 14, defence = 2, damageFactors = "block_rock", z = 4}
}
