-- Pigs: round characters drawn upright however they roll. They do not get up: turning a round body
-- would roll it away.
pigs = {
    {definition = "PIG", type = "circle", sprite = "PIG", radius = 1, material = "kezbird_wix",
     strength = 6, defence = 0.5, pig = true, z = 6,
     parameters = {[1] = 1, [6] = 1, [7] = 5, [9] = 1, [10] = 1, [13] = 1}},
    {definition = "PIG_SMALL", type = "circle", sprite = "PIG_SMALL", radius = 0.75, material = "kezbird_wix",
     strength = 4, defence = 0.5, pig = true, z = 6,
     parameters = {[1] = 1, [6] = 1, [7] = 5, [9] = 1, [10] = 1, [13] = 1}}
}
