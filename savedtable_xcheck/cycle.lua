self = nil
a = {
    up = nil,
    back = nil,

}
