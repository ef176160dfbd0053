-- Scores needed for one, two and three stars, by level file name: winning gives the first (5000 per pig),
-- the others ask for most of what breaks.
Level1 = {5000, 5150, 5300}
Level2 = {10000, 10300, 10600}
Level3 = {10000, 10200, 10400}
