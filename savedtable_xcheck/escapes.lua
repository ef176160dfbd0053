s = "a\"b\\c\nd\re {0}"
