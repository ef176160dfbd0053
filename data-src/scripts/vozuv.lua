-- Birds. The heavy one keeps the older breakthrough rule that sets its speed at once.
birds = {
    {definition = "BIRD_RED", type = "circle", sprite = "BIRD_RED", radius = 1, density = 2, friction = 0.6,
     restitution = 0.3, bird = true, damageFactors = "bird_red", feather = "feathersRed", z = 8},
    {definition = "BIRD_HEAVY", type = "circle", sprite = "BIRD_YELLOW", radius = 0.9, density = 3, friction = 0.6,
     restitution = 0.2, bird = true, damageFactors = "bird_heavy", useLegacyCollisionPath = true,
     feather = "feathersYellow", z = 8}
}
