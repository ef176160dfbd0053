yes = true
no = false
f = nil
s = "text"
n = -2.5
