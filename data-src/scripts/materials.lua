-- Physical settings and effects of each material, by the material names the host knows.
wood = {density = 1, friction = 0.7, restitution = 0.1, hitSound = "wood_hit", breakSound = "wood_break",
        particle = "woodChips"}
rock = {density = 2.5, friction = 0.9, restitution = 0.05, hitSound = "stone_hit", breakSound = "stone_break",
        particle = "stoneChips"}
light = {density = 1.2, friction = 0.4, restitution = 0.1, hitSound = "glass_hit", breakSound = "glass_break",
         particle = "glassShards"}
immovable = {density = 0, friction = 0.9, restitution = 0}
kezbird_wix = {density = 1, friction = 0.8, restitution = 0.2, hitSound = "pig_pop", particle = "smokePuff"}
