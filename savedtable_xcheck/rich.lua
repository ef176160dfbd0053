local t = ...
t["highscores"] = {
    {
        score = 1000.5,
        name = "p1",

    },{
        score = 2000.5,
        name = "p2",

    },{
        score = 3000.5,
        name = "p3",

    },{
        score = 4000.5,
        name = "p4",

    },{
        score = 5000.5,
        name = "p5",

    },{
        score = 6000.5,
        name = "p6",

    },{
        score = 7000.5,
        name = "p7",

    },{
        score = 8000.5,
        name = "p8",

    },{
        score = 9000.5,
        name = "p9",

    },{
        score = 10000.5,
        name = "p10",

    },{
        score = 11000.5,
        name = "p11",

    },{
        score = 12000.5,
        name = "p12",

    },{
        score = 13000.5,
        name = "p13",

    },{
        score = 14000.5,
        name = "p14",

    },{
        score = 15000.5,
        name = "p15",

    },{
        score = 16000.5,
        name = "p16",

    },{
        score = 17000.5,
        name = "p17",

    },{
        score = 18000.5,
        name = "p18",

    },{
        score = 19000.5,
        name = "p19",

    },{
        score = 20000.5,
        name = "p20",

    },{
        score = 21000.5,
        name = "p21",

    },{
        score = 22000.5,
        name = "p22",

    },{
        score = 23000.5,
        name = "p23",

    },{
        score = 24000.5,
        name = "p24",

    },{
        score = 25000.5,
        name = "p25",

    },{
        score = 26000.5,
        name = "p26",

    },{
        score = 27000.5,
        name = "p27",

    },{
        score = 28000.5,
        name = "p28",

    },{
        score = 29000.5,
        name = "p29",

    },{
        score = 30000.5,
        name = "p30",

    },{
        score = 31000.5,
        name = "p31",

    },{
        score = 32000.5,
        name = "p32",

    },{
        score = 33000.5,
        name = "p33",

    },{
        score = 34000.5,
        name = "p34",

    },{
        score = 35000.5,
        name = "p35",

    },{
        score = 36000.5,
        name = "p36",

    },{
        score = 37000.5,
        name = "p37",

    },{
        score = 38000.5,
        name = "p38",

    },{
        score = 39000.5,
        name = "p39",

    },{
        score = 40000.5,
        name = "p40",

    }
}
t[2] = "two"
t["settings"] = {
    least = 1.1754944e-38,
    path = "C:\\games\\x",
    list = {
        1,nil,3
    },
    [7] = "seven",
    [-1] = "minus",
    f = nil,
    deep = {
        {
            {
                {
                    {
                        {
                            {
                                {
                                    {
                                        {
                                            "bottom"
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    },
    big = 123456.7,
    flags = {
        [false] = "n",
        [true] = "y",

    },
    levels = {
        1,2,3,{
            stars = 3,
            best = 12345,

        }
    },
    name = "Red \"bird\"\n",
    volume = 0.7,
    neg = -0.000123,
    tiny = 1.4013e-45,
    ["1e3"] = "text key",
    huge = 3.4028235e+38,

}
t["local"] = "reserved"
