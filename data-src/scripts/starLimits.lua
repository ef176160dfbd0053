-- Scores needed for one, two and three stars, by level file name. Winning gives the first (5000 per pig); a win
-- with a bird left (1000 each) and most of what breaks the second; the third asks for a win with a bird to spare
-- and a good share broken: Level 1 with its first bird, Levels 2 and 3 with two (set from many shots played).
Level1 = {5000, 6200, 7200}
Level2 = {10000, 11000, 11500}
Level3 = {10000, 11000, 11200}
