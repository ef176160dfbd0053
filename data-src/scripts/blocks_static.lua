-- Blocks that never move; the platform is moved only by its joint's motor.
-- A wall block is its texture cut out by a solid mask: the blocks of a wall join without a seam.
staticBlocks = {
    {definition = "STATIC_2X2", type = "box", sprite = "STATIC_2X2", width = 2, height = 2, material = "immovable",
     static = true, z = 3},
    {definition = "STATIC_8X1", type = "box", sprite = "STATIC_8X1", width = 8, height = 1, material = "immovable",
     static = true, z = 3},
    {definition = "STONE_WALL", type = "box", sprite = "WALL_2X2", width = 2, height = 2, material = "immovable",
     static = true, texture = "stone_texture", z = 3},
    {definition = "PLATFORM", type = "box", sprite = "STATIC_8X1", width = 8, height = 1, material = "rock",
     density = 2, damageFactors = "platform", z = 3}
}
