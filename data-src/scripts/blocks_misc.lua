-- Pieces of the contraptions: a hanging sign and the links of a rope.
miscBlocks = {
    {definition = "SIGN", type = "box", sprite = "SIGN", width = 3, height = 2, material = "wood", strength = 5,
     defence = 0.5, damageFactors = "block_wood", z = 5},
    {definition = "ROPE_LINK", type = "box", sprite = "ROPE_LINK", width = 0.4, height = 1, material = "wood",
     density = 4, strength = 1, defence = 0, z = 3}
}
