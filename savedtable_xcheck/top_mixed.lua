local t = ...
t["a"] = 1
t[true] = "yes"
t["b c"] = {
    2
}
