-- How hard each bird and block hits each material, and how much speed a bird keeps after breaking through.
bird_red = {
    damageMultiplier = {wood = 1, rock = 0.6, light = 1.6, kezbird_wix = 1.2, immovable = 0},
    velocityMultiplier = {wood = 0.8, rock = 0.4, light = 0.9, kezbird_wix = 0.7, immovable = 0}
}
bird_heavy = {
    damageMultiplier = {wood = 1.2, rock = 1.5, light = 1, kezbird_wix = 1, immovable = 0},
    velocityMultiplier = {wood = 0.9, rock = 0.8, light = 0.9, kezbird_wix = 0.8, immovable = 0}
}
block_wood = {
    damageMultiplier = {wood = 1, rock = 1.5, light = 0.8, kezbird_wix = 1},
    velocityMultiplier = {}
}
block_rock = {
    damageMultiplier = {wood = 0.5, rock = 1, light = 0.5, kezbird_wix = 1.5},
    velocityMultiplier = {}
}
block_glass = {
    damageMultiplier = {wood = 1.5, rock = 2, light = 1, kezbird_wix = 1},
    velocityMultiplier = {}
}
-- The lift carries what rides it and harms nothing it meets on its way.
platform = {
    damageMultiplier = {wood = 0, rock = 0, light = 0, kezbird_wix = 0},
    velocityMultiplier = {}
}
