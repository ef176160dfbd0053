a = true
c = "en"
b = 0.8
