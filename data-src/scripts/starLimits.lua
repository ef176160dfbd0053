-- Scores needed for one, two and three stars, by level file name: winning gives the first (5000 per pig),
-- the others ask for much of what breaks (Level 3's house stands behind a wall, so less of it).
Level1 = {5000, 5150, 5300}
Level2 = {10000, 10300, 10600}
Level3 = {10000, 10150, 10250}
