blocks = {}
