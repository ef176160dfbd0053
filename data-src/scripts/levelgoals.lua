-- No level goal objects: every level is won by popping all pigs.
levelGoals = {}
