// The script table "res" on the headless context: its functions, their argument
// forms and defaults, and the errors scripts see.
#include "LuaTestSupport.h"
#include "ResourceTestUtil.h"

#include <game/LuaResources.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using Lines = std::vector<std::string>;

namespace {

/** "res" over a data folder: a sheet "ui.zo3d", a composite set "set.zo3d" and a font "f.zo3d". */
struct Script : restest::DataFolder {
    // lua comes before res, so res is built on a live state and destroyed first. ctx is a base
    // member, so it exists before both.
    lua::LuaState lua;
    game::LuaResources res{&lua, &ctx};

    // The three files are written before setPath. Loading them and choosing font f are followed by
    // clearing the log, so each test sees only its own draws.
    Script() {
        write("ui.zo3d", restest::sheetFile("ui.png", {{"s", 0, 0, 32, 16, 16, 8}, {"w", 0, 16, 40, 20, 10, 5}}));
        write("set.zo3d", restest::compoFile({{"pair", {{"w", 0, 0}, {"s", 30, -2}}}}));
        write("f.zo3d", restest::fontFile("f.png", "ab"));
        res.setPath(folder.path().c_str());
        run("res.createSpriteSheet('ui.zo3d') res.createCompoSpriteSet('set.zo3d') "
            "res.createBitmapFont('f.zo3d') res.useFont('f')");
        ctx.clearLog();
    }

    void run(const std::string& code) { runScript(lua, code.c_str()); }
    /** The value of a Lua expression as text. */
    std::string eval(const std::string& expression) { return evalGlobal(lua, "r", ("tostring(" + expression + ")").c_str()); }
    /** The values of a call joined by spaces. */
    std::string values(const std::string& call) {
        // table.concat joins every return value with spaces; bounds, for example, read as 32 16.
        return evalGlobal(lua, "r", ("table.concat({" + call + "}, ' ')").c_str());
    }
    /** The log without the clip rectangles. */
    Lines draws() const {
        Lines out;
        for (const std::string& line : log())
            out.push_back(line.substr(0, line.find(" clip ")));
        return out;
    }
};

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

/**
 * What running code raises, "<nothing thrown>" if nothing. An error outside any
 * pcall leaves the interpreter's call records, so each run gets a fresh state.
 */
std::string failure(const std::string& code) {
    Script s;
    return restest::thrown([&] { s.run(code); });
}

} // namespace

TEST(LuaResources, TheTableHoldsTheFunctionsAndTheObjectFields) {
    Script s;
    // pairs collects every key of res: the 44 functions plus the object fields 0, _G and this.
    // Both sides are sorted, so table order does not matter.
    s.run("names = {} for k in pairs(res) do names[#names + 1] = tostring(k) end table.sort(names)");
    Lines expected = {
        "setPath", "createSpriteSheet", "createCompoSpriteSet", "createBitmapFont", "createSystemFont",
        "createTextGroupSet", "createAudioOutput", "createAudioInput", "createAudio", "releaseSpriteSheet",
        "releaseCompoSpriteSet", "releaseFont", "releaseTextGroupSet", "loadLocale", "useLocale", "useFont",
        "drawSprite", "drawCompoSprite", "drawString", "setClipRect", "getString", "playAudio", "stopAudio",
        "stopAllAudio", "isAudioPlaying", "getSpriteBounds", "getSpritePivot", "getCompoSpriteBounds",
        "getCompoSpriteData", "getStringWidth", "getFontMaxAscending", "getFontMaxDescending", "getFontLeading",
        "getFontTracking", "getFontHeight", "getLocale", "startAudioOutput", "stopAudioOutput", "startAudioInput",
        "stopAudioInput", "setMasterVolume", "setTrackVolume", "getTrackVolume", "openURL"};
    ASSERT_EQ(44u, expected.size());
    expected.insert(expected.end(), {"0", "_G", "this"});
    std::sort(expected.begin(), expected.end());
    std::string joined;
    for (const std::string& name : expected)
        joined += (joined.empty() ? "" : " ") + name;
    EXPECT_EQ(joined, evalGlobal(s.lua, "r", "table.concat(names, ' ')"));
    EXPECT_EQ("true", s.eval("type(res.drawSprite) == 'function' and res._G == _G and res.this == res"));
    EXPECT_EQ("en_EN", s.eval("res.getLocale()"));
}

// Sprite s is 32x16 with pivot 16,8. Without an anchor it is placed by its pivot, so drawn at
// 10,20 its corner lands at -6,12. TOP LEFT puts the corner at 10,20 and uses 64x32 only when both
// sizes are given. BOTTOM RIGHT gives 10 - 32 and 20 - 16, that is -22,4, in either order. TOP
// alone moves only y.
TEST(LuaResources, DrawSpriteForms) {
    struct Case {
        const char* code;
        Lines drawn;
    } cases[] = {
        {"res.drawSprite('s', 10, 20)", {"ui.png src -6 12 32 16 0 0 32 16"}},
        {"res:drawSprite('s', 10, 20)", {"ui.png src -6 12 32 16 0 0 32 16"}},
        {"res.drawCompoSprite('s', 10, 20)", {"ui.png src -6 12 32 16 0 0 32 16"}},
        {"res.drawSprite('s', 10, 20, 'TOP', 'LEFT', 64, 32)", {"ui.png src 10 20 64 32 0 0 32 16"}},
        {"res:drawSprite('s', 10, 20, 'TOP', 'LEFT', 64, 32)", {"ui.png src 10 20 64 32 0 0 32 16"}},
        {"res.drawSprite('s', 10, 20, 'TOP', 'LEFT', 64)", {"ui.png src 10 20 32 16 0 0 32 16"}},
        {"res.drawSprite('s', 10, 20, 'BOTTOM', 'RIGHT')", {"ui.png src -22 4 32 16 0 0 32 16"}},
        {"res.drawSprite('s', 10, 20, 'RIGHT', 'BOTTOM')", {"ui.png src -22 4 32 16 0 0 32 16"}},
        {"res.drawSprite('s', 10, 20, 'TOP')", {"ui.png src -6 20 32 16 0 0 32 16"}},
        {"res.drawSprite('pair', 10, 20, 'TOP', 'LEFT', 64, 32)",
         {"ui.png src 10 25 40 20 0 16 40 20", "ui.png src 34 20 32 16 0 0 32 16"}},
        {"res.drawSprite('nothing', 10, 20)", {}},
        {"res.drawString('', 'ab', 100, 20, 'HCENTER')", {"f.png src 92 20 8 10 0 0 8 10", "f.png src 101 20 8 10 8 0 8 10"}},
        {"res.drawString('', 'ab', 100, 20)", {"f.png src 100 20 8 10 0 0 8 10", "f.png src 109 20 8 10 8 0 8 10"}},
    };
    // For pair, the composite bounds start at -10,-10, so TOP LEFT at 10,20 shifts every part by
    // 20,30. Part w, with pivot 10,5, goes to 10,25, and s, at 30,-2 with pivot 16,8, goes to
    // 34,20; both keep their own sizes. HCENTER text of width 17 starts 8 left of 100, at 92.
    for (const Case& c : cases) {
        Script s;
        s.run(c.code);
        EXPECT_EQ(c.drawn, s.draws()) << c.code;
    }
}

TEST(LuaResources, ErrorsReachTheScript) {
    struct Case {
        const char* code;
        const char* error; // a prefix
    } cases[] = {
        {"res.drawSprite('s', 1, 2, 'top')", "Invalid anchor: top"},
        {"res.drawString('', 'a', 1, 2, 'LEFT', 'middle')", "Invalid anchor: middle"},
        {"res.drawSprite(5, 1, 2)", "Excepted type STRING at stack position 1 but found NUMBER"},
        {"res.drawSprite('s', '1', 2)", "Excepted type NUMBER at stack position 2 but found STRING"},
        {"res.drawSprite('s', 1)", "Excepted type NUMBER at stack position 3 but found INVALID"},
        {"res.useFont(1)", "Excepted type STRING at stack position 1 but found NUMBER"},
        {"res.playAudio('a', 1, 0)", "Excepted type BOOLEAN at stack position 3 but found NUMBER"},
        {"res.createAudio('a.wav', 'a', 'no')", "Excepted type BOOLEAN at stack position 3 but found STRING"},
        {"res.playAudio('a')", "Trying to play audio clip but no audio output has been created"},
        {"res.createAudio('a.wav', 'a')", "Trying to create audio but no audio output has been created"},
        {"res.startAudioOutput()", "Trying to start audio output but no audio output has been created"},
        {"res.startAudioInput()", "Trying to start audio input but no audio input has been created"},
        {"res.stopAllAudio()", "Trying to stop all audio clips but no audio output has been created"},
        {"res.createSpriteSheet('missing.zo3d')", ""},
    };
    // failure builds a fresh Script for each case. The last case only needs some error, so its
    // prefix is empty and the check against <nothing thrown> decides it. After the loop, pcall
    // turns the same kind of error into a false result.
    for (const Case& c : cases) {
        const std::string error = failure(c.code);
        EXPECT_TRUE(startsWith(error, c.error) && error != "<nothing thrown>") << c.code << ": " << error;
    }
    // A script's pcall catches them.
    EXPECT_EQ("false", Script().eval("pcall(res.drawSprite, 's', 1, 2, 'top')"));
    // The current font outlives the release of its key.
    Script s;
    // Releasing the font's key leaves the current font in use, so its height still reads 10.
    s.run("res.releaseFont('f.zo3d')");
    EXPECT_EQ("10", s.eval("res.getFontHeight()"));

    // Outside a protected call the registry's error reaches native code.
    NullContext ctx;
    // This bare state has no font selected, so getFontHeight throws. Without pcall the message
    // reaches runScript's caller.
    lua::LuaState lua;
    game::LuaResources res(&lua, &ctx);
    const std::string error = restest::thrown([&] { runScript(lua, "res.getFontHeight()"); });
    EXPECT_NE(std::string::npos, error.find("No font is set while trying to get font height!")) << error;
}

TEST(LuaResources, MeasuresAndCompositeData) {
    Script s;
    // An unknown sprite name gives 0 0 rather than an error.
    EXPECT_EQ("0 0", s.values("res.getSpriteBounds('nothing')"));
    EXPECT_EQ("32 16", s.values("res.getSpriteBounds('s')"));
    EXPECT_EQ("32 16", s.values("res:getSpriteBounds('s')"));
    EXPECT_EQ("16 8", s.values("res.getSpritePivot('s')"));
    // Composite bounds are min x, min y, max x and max y around the pivot. Sprite w, 40x20 with
    // pivot 10,5, spans -10..30 and -5..15. In pair, s at 30,-2 with pivot 16,8 spans 14..46 and
    // -10..6, so the union is -10 -10 46 15.
    EXPECT_EQ("-10 -5 30 15", s.values("res.getCompoSpriteBounds('w')"));
    EXPECT_EQ("-10 -10 46 15", s.values("res:getCompoSpriteBounds('pair')"));
    EXPECT_EQ("0 0 0 0", s.values("res.getCompoSpriteBounds('nothing')"));
    // Each entry is a list of part name, x offset and y offset, in the set's order.
    s.run("d = res.getCompoSpriteData('pair') r = #d .. ':' "
          "for i, p in ipairs(d) do r = r .. ' ' .. p[1] .. ',' .. p[2] .. ',' .. p[3] end");
    EXPECT_EQ("2: w,0,0 s,30,-2", s.lua.globals().getString("r"));
    // For a name that is not a composite the data is an empty table, not nil.
    EXPECT_EQ("table 0", s.values("type(res.getCompoSpriteData('s')), #res.getCompoSpriteData('s')"));
    // A width of 17 is two 8-pixel glyphs plus tracking 1 between them.
    EXPECT_EQ("17", s.eval("res.getStringWidth('ab')"));
    EXPECT_EQ("8 2 12 1 10", s.values("res.getFontMaxAscending(), res.getFontMaxDescending(), res.getFontLeading(), "
                                      "res.getFontTracking(), res.getFontHeight()"));
    EXPECT_EQ("hi", s.eval("res.getString('nothing', 'hi')"));
}

TEST(LuaResources, OnlyABooleanReloads) {
    Script s;
    // The file is rewritten with s as 8x8 so that a reload is visible. A number as the second
    // argument keeps the loaded sheet; only true replaces it.
    s.write("ui.zo3d", restest::sheetFile("ui.png", {{"s", 0, 0, 8, 8, 0, 0}}));
    s.run("res.createSpriteSheet('ui.zo3d', 1)");
    EXPECT_EQ("32 16", s.values("res.getSpriteBounds('s')"));
    s.run("res.createSpriteSheet('ui.zo3d', true)");
    EXPECT_EQ("8 8", s.values("res.getSpriteBounds('s')"));
    // After the sheet is released, s is unknown again and reads 0 0.
    s.run("res.createSystemFont('f.zo3d', true) res.releaseSpriteSheet('ui.zo3d')");
    EXPECT_EQ("0 0", s.values("res.getSpriteBounds('s')"));
}

// Truncated arguments saturate: NaN and 1e30 reach the callee as 0 and INT_MAX.
TEST(LuaResources, TruncatedArguments) {
    Script s;
    // 10.7 and 20.2 become 10 and 20. The last two expected values match x + w and y + h
    // truncated: 16.2 gives 16 and 25.7 gives 25. In the following rows a NaN coordinate or sum
    // becomes 0, and ±1e30 becomes the int limits.
    s.run("res.setClipRect(10.7, 20.2, 5.5, 5.5)");
    EXPECT_EQ(gr::Rect(10, 20, 16, 25), s.res.getResources().getClipRect());
    s.run("res.setClipRect(0/0, 1e30, -1e30, 0/0)");
    EXPECT_EQ(gr::Rect(0, 2147483647, 0, 0), s.res.getResources().getClipRect());
    s.run("res.setClipRect(-1e30, 0/0, 1, 1e30)");
    EXPECT_EQ(gr::Rect(-2147483647 - 1, 0, -2147483647 - 1, 0), s.res.getResources().getClipRect());

    struct Case {
        const char* code;
        const char* error;
    } cases[] = {
        {"res.createAudioOutput(0/0, 16, 22050)", "Unsupported count of channels while creating AudioOutput"},
        {"res.createAudioOutput(1, 1e30, 22050)", "Unsupported"},
        {"res.createAudioInput(1, 16, -1e30)", "Unsupported"},
        {"res.setTrackVolume(1, 0/0) res.setTrackVolume(1, 1e30)", "<nothing thrown>"},
        {"assert(res.getTrackVolume(0/0) + res.getTrackVolume(1e30) == 0)", "<nothing thrown>"},
        {"res.playAudio('a', 1, false, 0/0)", "Trying to play audio clip"},
        {"assert(not res.isAudioPlaying(0/0) and not res.isAudioPlaying(1e30) and not res.isAudioPlaying(true))",
         "<nothing thrown>"},
    };
    // Each row runs on its own Script. Saturated channel counts, bit depths and rates are refused
    // as unsupported, while track volumes and isAudioPlaying accept them without error.
    for (const Case& c : cases) {
        const std::string error = failure(c.code);
        EXPECT_TRUE(startsWith(error, c.error)) << c.code << ": " << error;
    }
}

TEST(LuaResources, OpenUrlPassesOnTheLaunchersRefusal) {
    // The fake launcher put first on PATH only creates the file ran when executed. openURL must
    // return false for this file URL. PATH is restored right after the call, and after a 100 ms
    // wait ran must still not exist.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    TempFolder bin;
    const std::string fake = bin.write("bin/xdg-open", "#!/bin/sh\ntouch '" + bin.path("ran") + "'\n");
    chmod(fake.c_str(), 0755);
    setenv("PATH", (bin.path("bin") + ":" + path).c_str(), 1);
    Script s;
    EXPECT_EQ("false", s.eval("res.openURL('file:///etc/passwd')"));
    setenv("PATH", path.c_str(), 1);
    usleep(100 * 1000);
    EXPECT_NE(0, access(bin.path("ran").c_str(), F_OK));
}
