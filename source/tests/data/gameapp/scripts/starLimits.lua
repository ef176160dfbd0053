level1 = 3000
