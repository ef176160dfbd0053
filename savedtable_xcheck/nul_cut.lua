s = "ab"
