-- Scenery that nothing collides with.
decorations = {
    {definition = "DECO_STAR", type = "box", sprite = "STAR_EMPTY", width = 1, height = 1, static = true,
     collision = false, z = 2, parameters = {[5] = 0.5, [12] = 1}}
}
