sub = {
    v = 1,

}
