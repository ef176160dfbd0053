q = {
    1,nil,3
}
