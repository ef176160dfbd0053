undefined = 0/0
down = -1/0
up = 1/0
