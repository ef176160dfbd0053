-- Merged into the script globals at start-up, before the game logic runs.
levelList = {"levels/Level1", "levels/Level2", "levels/Level3"}
birdsPerLevel = 3
pigScore = 5000
-- Points for each bird left unused when a level is won.
birdScore = 1000
launchFactor = 6
maxPull = 5
pickRadius = 60
