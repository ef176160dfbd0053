-- Scores needed for one, two and three stars, by level file name.
Level1 = {5000, 7000, 9000}
Level2 = {10000, 13000, 16000}
Level3 = {10000, 14000, 18000}
