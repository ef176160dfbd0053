// The resource registry on the headless context: keys and caching, the shared
// name table, texts and fonts, numbers, the clip rectangle and the load queue.
#include "DebugCapture.h"
#include "ResourceTestUtil.h"
#include "TreePath.h"

#include <game/Resources.h>
#include <gr/RenderState2D.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

using game::Anchor;
using game::Resources;
using restest::DataFolder;
using restest::thrown;
using Lines = std::vector<std::string>;

namespace {

/** A data folder with the registry's root in it. */
struct Registry : DataFolder {
    // Loads and draws go through the folder's context ctx, whose log the tests read back.
    Resources res{&ctx};

    // Relative keys such as "a/ui.zo3d" resolve inside the temporary folder, so each test reads
    // the files it wrote itself.
    Registry() { res.setPath(folder.path().c_str()); }

    /** The corners of what drawing name at (100, 50) under (TOP, LEFT) logs. */
    Lines drawn(const char* name) {
        // Clearing first leaves just this draw's lines; an unknown or released name logs nothing
        // and so yields an empty list.
        ctx.clearLog();
        res.drawSprite(name, 100, 50, Anchor(Anchor::TOP, Anchor::LEFT));
        return corners();
    }
};

} // namespace

TEST(Resources, SampleSheetRegistersEverySpriteByName) {
    NullContext ctx;
    Resources res(&ctx);
    res.setPath(zotest::treePath(ZO_SAMPLE_DATA_DIR).c_str());
    // The sheet is kept under its base name without folder or extension, "ui", and each of its
    // sprites goes into the registry-wide name table.
    game::SpriteSheet* sheet = res.createSpriteSheet("images/ui.zo3d", false);
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(sheet, res.getSpriteSheet("ui"));
    EXPECT_EQ(nullptr, res.getSpriteSheet("images/ui.zo3d")); // lookups take the key as passed
    struct Case {
        const char* name;
        int width, height, pivotX, pivotY;
    } cases[] = {
        {"arrow", 16, 9, 0, 4}, {"badge", 30, 13, 15, 6}, {"button", 40, 21, 20, 10}, {"star", 24, 24, 12, 12},
        {"nothing", 0, 0, 0, 0},
    };
    // An unregistered name such as "nothing" reads zero for every size and pivot instead of
    // failing.
    for (const Case& c : cases) {
        EXPECT_EQ(c.width, res.getSpriteWidth(c.name)) << c.name;
        EXPECT_EQ(c.height, res.getSpriteHeight(c.name)) << c.name;
        EXPECT_EQ(c.pivotX, res.getSpritePivotX(c.name)) << c.name;
        EXPECT_EQ(c.pivotY, res.getSpritePivotY(c.name)) << c.name;
    }
    // The registry hands out the same sprite object the sheet holds.
    EXPECT_EQ(sheet->getSprite("star"), res.getSprite("star"));
    // findSpriteSheet maps a sprite name back to the sheet that registered it; a plain sprite has
    // no composite set, so the composite lookups give null.
    EXPECT_EQ(sheet, res.findSpriteSheet("star"));
    EXPECT_EQ(nullptr, res.findCompoSpriteSet("star"));
    EXPECT_EQ(nullptr, res.getCompoSprite("star"));
    EXPECT_EQ(nullptr, res.findSpriteSheet("nothing"));
}

TEST(Resources, OneBaseNameInTwoFoldersGivesTheFirstSheet) {
    Registry r;
    r.write("a/ui.zo3d", restest::sheetFile("a.png", {{"one", 0, 0, 8, 8, 0, 0}}));
    r.write("b/ui.zo3d", restest::sheetFile("b.png", {{"two", 0, 0, 8, 8, 0, 0}}));
    // Both files reduce to the key "ui", so the second create finds the held key and returns the
    // first sheet without reading b/ui.zo3d, and "two" is never registered.
    game::SpriteSheet* first = r.res.createSpriteSheet("a/ui.zo3d", false);
    EXPECT_EQ(first, r.res.createSpriteSheet("b/ui.zo3d", false));
    EXPECT_EQ(nullptr, r.res.getSprite("two"));
    // The image name is resolved next to its sheet file, hence "a/a.png".
    EXPECT_EQ(Lines{"a/a.png 100 50"}, r.drawn("one"));

    // A release reduces its name to the key too.
    r.res.releaseSpriteSheet("elsewhere/ui.png");
    EXPECT_EQ(nullptr, r.res.getSpriteSheet("ui"));
    // Releasing a sheet also takes its sprites out of the name table, so "one" no longer draws.
    EXPECT_EQ(Lines{}, r.drawn("one"));
    r.res.releaseSpriteSheet("ui"); // unknown now: nothing happens
}

TEST(Resources, ReloadsReplaceNamesAndTheLastSetOwnsASharedName) {
    Registry r;
    r.write("a.zo3d", restest::sheetFile("a1.png", {{"keep", 0, 0, 8, 8, 0, 0}, {"gone", 8, 0, 8, 8, 0, 0}}));
    game::SpriteSheet* v1 = r.res.createSpriteSheet("a.zo3d", false);
    r.write("a.zo3d", restest::sheetFile("a2.png", {{"keep", 0, 0, 8, 8, 0, 0}, {"new", 8, 0, 8, 8, 0, 0}}));
    EXPECT_EQ(v1, r.res.createSpriteSheet("a.zo3d", false)) << "held keys are not read again";
    EXPECT_EQ(Lines{"a1.png 100 50"}, r.drawn("gone"));

    // With reload set, the file is read again: the old sheet's names leave the table, so "gone"
    // vanishes, and "keep" and "new" now draw from a2.png.
    r.res.createSpriteSheet("a.zo3d", true);
    EXPECT_EQ(Lines{}, r.drawn("gone"));
    EXPECT_EQ(Lines{"a2.png 100 50"}, r.drawn("keep"));
    EXPECT_EQ(Lines{"a2.png 100 50"}, r.drawn("new"));

    // A later sheet takes the shared name; releasing the earlier one drops the name.
    r.write("b.zo3d", restest::sheetFile("b.png", {{"keep", 0, 0, 8, 8, 0, 0}}));
    // Sheet b registers "keep" over the entry from the reloaded a.zo3d.
    game::SpriteSheet* b = r.res.createSpriteSheet("b.zo3d", false);
    EXPECT_EQ(Lines{"b.png 100 50"}, r.drawn("keep"));
    // Releasing a.zo3d removes "keep" from the table while b's own lookup still finds its sprite
    // by that name.
    r.res.releaseSpriteSheet("a.zo3d");
    EXPECT_EQ(Lines{}, r.drawn("keep"));
    EXPECT_NE(nullptr, b->getSprite("keep"));
    EXPECT_EQ(nullptr, r.res.getSprite("keep"));

    // A failed reload changes nothing.
    r.write("b.zo3d", "not a sheet");
    // The reload throws on the unreadable file, and the earlier sheet b stays under its key.
    EXPECT_NE("<nothing thrown>", thrown([&] { r.res.createSpriteSheet("b.zo3d", true); }));
    EXPECT_EQ(b, r.res.getSpriteSheet("b"));
}

TEST(Resources, ReleasesSayWhatTheyDrop) {
    Registry r;
    r.write("ui.zo3d", restest::sheetFile("ui.png", {{"dot", 0, 0, 4, 4, 2, 2}}));
    r.write("set.zo3d", restest::compoFile({{"pair", {{"dot", 0, 0}}}}));
    r.write("f.zo3d", restest::fontFile("f.png", "a"));
    r.write("t.zo3d", zotest::ChunkBuilder::hexFile(zotest::treePath(ZO_TEST_DATA_DIR "/chunk/text_v1.hex")));
    r.res.createSpriteSheet("ui.zo3d", false);
    r.res.createCompoSpriteSet("set.zo3d", false);
    r.res.createBitmapFont("f.zo3d", false);
    r.res.createTextGroupSet("t.zo3d", false);
    // The capture collects the debug lines written from here on, so only the release messages are
    // compared.
    DebugCapture capture;
    // Each name is offered to all four release calls; the expected lines show one message per
    // resource actually dropped, naming it as passed, while the repeated "a/ui.zo3d" and "unknown"
    // log nothing.
    for (const char* name : {"a/ui.zo3d", "set", "f.png", "t.zo3d", "a/ui.zo3d", "unknown"}) {
        r.res.releaseSpriteSheet(name);
        r.res.releaseCompoSpriteSet(name);
        r.res.releaseFont(name);
        r.res.releaseTextGroupSet(name);
    }
    EXPECT_EQ((Lines{"Releasing spritesheet a/ui.zo3d\n", "Releasing spritesheet set\n", "Releasing font f.png\n",
                     "Releasing textgroupset t.zo3d\n"}),
              capture.lines());
    // The composite set, the sheet and the text set are all gone from their lookups after the
    // loop.
    EXPECT_EQ(nullptr, r.res.getCompoSprite("pair"));
    EXPECT_EQ(nullptr, r.res.getSpriteSheet("ui"));
    EXPECT_EQ(nullptr, r.res.getTextGroupSet("t"));
}

TEST(Resources, CompositesShareTheNameTable) {
    Registry r;
    r.write("ui.zo3d", restest::sheetFile("ui.png", {{"wide", 0, 0, 40, 20, 10, 5}, {"dot", 0, 0, 4, 4, 2, 2}}));
    r.write("set.zo3d", restest::compoFile({{"pair", {{"wide", 0, 0}, {"dot", 30, 0}}}}));
    r.res.createSpriteSheet("ui.zo3d", false);
    game::CompoSpriteSet* set = r.res.createCompoSpriteSet("set.zo3d", false);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(set->getCompoSprite("pair"), r.res.getCompoSprite("pair"));
    EXPECT_EQ(nullptr, r.res.getSprite("pair"));
    EXPECT_EQ(set, r.res.findCompoSpriteSet("pair"));
    EXPECT_EQ(nullptr, r.res.findSpriteSheet("pair"));
    // Each part is placed with its own pivot at its offset: "wide" spans x -10..30 (pivot 10) and
    // "dot" 28..32 (offset 30, pivot 2), so the composite is 42 wide with its pivot 10 from its
    // left edge.
    EXPECT_EQ(42, r.res.getSpriteWidth("pair"));
    EXPECT_EQ(10, r.res.getSpritePivotX("pair"));

    // The sized form draws a composite at its own size, a sprite stretched.
    r.ctx.clearLog();
    // With pivot anchors the parts land at (100-10, 50-5) = (90, 45) and (100+30-2, 50-2) = (128,
    // 48), at their own sizes despite the 400 by 400 passed.
    r.res.drawSprite("pair", 100, 50, 400, 400, Anchor(Anchor::VPIVOT, Anchor::HPIVOT));
    // In each log line the first four numbers are the target rectangle and the next four the
    // source, so here the 4 by 4 dot is stretched to 40 by 40.
    r.res.drawSprite("dot", 100, 50, 40, 40, Anchor(Anchor::TOP, Anchor::LEFT));
    EXPECT_EQ((Lines{"ui.png src 90 45 40 20 0 0 40 20 clip -32000 -32000 32000 32000",
                     "ui.png src 128 48 4 4 0 0 4 4 clip -32000 -32000 32000 32000",
                     "ui.png src 100 50 40 40 0 0 4 4 clip -32000 -32000 32000 32000"}),
              r.log());

    // A set added under the key drops the old names and registers none of its own.
    lang::Ptr<game::CompoSpriteSet> other = new game::CompoSpriteSet;
    other->add("pair2", new game::CompoSprite);
    r.res.addCompoSpriteSet("set", other);
    EXPECT_EQ(other.ptr(), r.res.getCompoSpriteSet("set"));
    EXPECT_EQ(nullptr, r.res.getCompoSprite("pair"));
    EXPECT_EQ(nullptr, r.res.getCompoSprite("pair2"));
}

// Composites hold their parts' sheets, so a released or reloaded sheet keeps drawing
// through them with the old image.
TEST(Resources, CompositesOutliveTheReleaseAndReloadOfTheirSheet) {
    Registry r;
    r.write("ui.zo3d", restest::sheetFile("old.png", {{"dot", 0, 0, 4, 4, 0, 0}}));
    r.write("set.zo3d", restest::compoFile({{"one", {{"dot", 0, 0}}}}));
    r.res.createSpriteSheet("ui.zo3d", false);
    r.res.createCompoSpriteSet("set.zo3d", false);

    r.res.releaseSpriteSheet("ui.zo3d");
    EXPECT_EQ(Lines{"old.png 100 50"}, r.drawn("one"));
    r.write("ui.zo3d", restest::sheetFile("new.png", {{"dot", 0, 0, 4, 4, 0, 0}}));
    // The create after the release reads the file again, so "dot" in the table now comes from
    // new.png while the composite keeps its old part.
    r.res.createSpriteSheet("ui.zo3d", false);
    EXPECT_EQ(Lines{"old.png 100 50"}, r.drawn("one"));
    EXPECT_EQ(Lines{"new.png 100 50"}, r.drawn("dot"));
    // Releasing the set removes "one" from the name table, so it draws nothing.
    r.res.releaseCompoSpriteSet("set.zo3d");
    EXPECT_EQ(Lines{}, r.drawn("one"));
}

TEST(Resources, TextsComeFromTheCurrentLocale) {
    Registry r;
    r.write("texts.zo3d", zotest::ChunkBuilder::hexFile(zotest::treePath(ZO_TEST_DATA_DIR "/chunk/text_v1.hex")));
    game::TextGroupSet* set = r.res.createTextGroupSet("texts.zo3d", false);
    ASSERT_NE(nullptr, set);
    // getLocales counts the locales the file offers, since none has been loaded yet.
    EXPECT_EQ(2, set->getLocales().size());
    // For a group that is not held, the id itself comes back as the text.
    EXPECT_EQ("hi", r.res.getString("nothing", "hi"));
    // The current locale starts as "en_EN" before any locale is loaded.
    EXPECT_EQ("en_EN", r.res.getLocale());
    // The group is held but its current locale is not loaded, which throws; the message is kept to
    // compare with the next call.
    const std::string notLoaded = thrown([&] { r.res.getString("texts", "hi"); });
    EXPECT_NE("<nothing thrown>", notLoaded);

    // Loading de_DE does not switch to it: the same error stays until useLocale.
    r.res.loadLocale("texts", "de_DE");
    EXPECT_EQ(notLoaded, thrown([&] { r.res.getString("texts", "hi"); }));
    r.res.useLocale("de_DE");
    EXPECT_EQ("Hallo", r.res.getString("texts", "hi"));
    // An id missing from a loaded locale comes back as itself.
    EXPECT_EQ("what", r.res.getString("texts", "what"));
    r.res.loadLocale("texts", "en_EN"); // drops de_DE
    EXPECT_NE("<nothing thrown>", thrown([&] { r.res.getString("texts", "hi"); }));
    // A group that is not held is ignored without an error.
    r.res.loadLocale("nothing", "en_EN");

    r.res.releaseTextGroupSet("texts.zo3d");
    // Once released, the group counts as unknown again and ids come back unchanged.
    EXPECT_EQ("hi", r.res.getString("texts", "hi"));
}

TEST(Resources, AMissingTextFileIsReportedAndStoredWithoutLocales) {
    Registry r;
    // The read fails and throws, yet an empty set is stored under "missing", so the second create
    // returns it from the key without reading again or throwing.
    EXPECT_NE("<nothing thrown>", thrown([&] { r.res.createTextGroupSet("missing.zo3d", false); }));
    game::TextGroupSet* set = r.res.getTextGroupSet("missing");
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(0, set->getLocales().size());
    EXPECT_EQ(set, r.res.createTextGroupSet("missing.zo3d", false));
}

TEST(Resources, SampleContentLoadsAndDrawsTogether) {
    NullContext ctx;
    Resources res(&ctx);
    res.setPath(zotest::treePath(ZO_SAMPLE_DATA_DIR).c_str());
    res.createSpriteSheet("images/ui.zo3d", false);
    res.createCompoSpriteSet("images/ui_compo.zo3d", false);
    res.createBitmapFont("fonts/DejaVuSans-24.zo3d", false);
    res.createTextGroupSet("localization/TEXTS_BASIC.zo3d", false);
    res.loadLocale("TEXTS_BASIC", "en_EN");
    res.useFont("DejaVuSans-24");
    EXPECT_EQ("Play", res.getString("TEXTS_BASIC", "PLAY"));
    EXPECT_EQ(47, res.getSpriteWidth("badge_arrow"));
    EXPECT_EQ(13, res.getSpriteHeight("badge_arrow"));
    ctx.clearLog();
    // Two log lines for badge_arrow and four for "Play" show sprites, composites and the font
    // drawing from one registry.
    res.drawSprite("badge_arrow", 100, 100, Anchor());
    EXPECT_EQ(2u, ctx.log().size());
    ctx.clearLog();
    res.drawString("TEXTS_BASIC", "PLAY", 10, 10, Anchor());
    EXPECT_EQ(4u, ctx.log().size());
}

TEST(Resources, FontsAndTheirMessagesWithoutOne) {
    Registry r;
    struct Case {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[&] { r.res.getFontHeight(); }, "No font is set while trying to get font height!"},
        {[&] { r.res.getFontTracking(); }, "No font is set while trying to get font tracking"},
        {[&] { r.res.getFontLeading(); }, "No font is set while trying to get font leading"},
        {[&] { r.res.getFontMaxDescending(); }, "No font is set while trying to get font max descending"},
        {[&] { r.res.getFontMaxAscending(); }, "No font is set while trying to get font max ascending"},
        {[&] { r.res.getStringWidth("a", 0, 1); }, "No font is set while trying to get string width"},
        {[&] { r.res.drawString("", "a", 0, 0, Anchor()); }, "No font is set while trying to draw string"},
        {[&] { r.res.drawString("", "a", 0, 1, 0, 0, Anchor()); }, "No font is set while trying to draw string"},
    };
    // Every font query and draw throws its own message while no font is selected; each case pairs
    // a call with that message.
    for (const Case& c : cases)
        EXPECT_EQ(c.message, thrown(c.call));

    r.write("f.zo3d", restest::fontFile("f.png", "ab"));
    game::IFont* font = r.res.createBitmapFont("f.zo3d", false);
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(nullptr, r.res.getFont()) << "creating a font does not select it";
    // createSystemFont on the bitmap font's file returns null here instead of a second font.
    EXPECT_EQ(nullptr, r.res.createSystemFont("f.zo3d", false));
    r.res.useFont("f");
    // An unknown name leaves the current font selected.
    r.res.useFont("unknown");
    EXPECT_EQ(font, r.res.getFont());
    EXPECT_EQ("f", r.res.getFontName());
    EXPECT_EQ(10, r.res.getFontHeight());
    EXPECT_EQ(8, r.res.getFontMaxAscending());
    EXPECT_EQ(2, r.res.getFontMaxDescending());
    EXPECT_EQ(12, r.res.getFontLeading());
    EXPECT_EQ(1, r.res.getFontTracking());
    EXPECT_EQ(17, r.res.getStringWidth("ab", 0, 2));
}

// The current font is held, so it keeps drawing after its key is released or
// reloaded, until useFont picks another.
TEST(Resources, TheCurrentFontOutlivesTheReleaseAndReloadOfItsKey) {
    Registry r;
    r.write("f.zo3d", restest::fontFile("old.png", "a"));
    r.res.createBitmapFont("f.zo3d", false);
    r.res.useFont("f");
    r.res.drawString("", "a", 0, 0, Anchor(Anchor::BASELINE, Anchor::LEFT));
    // The corners of this first draw are the reference for the draws after the release and the
    // reload.
    const Lines expected = r.corners();
    // At a BASELINE anchor the glyph's top lands at y = 0 - 8, the font's max ascent, hence
    // "old.png 0 -8".
    ASSERT_EQ(Lines{"old.png 0 -8"}, expected);
    r.res.releaseFont("f.zo3d");
    r.ctx.clearLog();
    r.res.drawString("", "a", 0, 0, Anchor(Anchor::BASELINE, Anchor::LEFT));
    EXPECT_EQ(expected, r.corners());
    EXPECT_EQ(10, r.res.getFontHeight());

    r.write("f.zo3d", restest::fontFile("new.png", "a"));
    r.res.createBitmapFont("f.zo3d", false);
    r.ctx.clearLog();
    r.res.drawString("", "a", 0, 0, Anchor(Anchor::BASELINE, Anchor::LEFT));
    EXPECT_EQ(expected, r.corners());
    r.res.useFont("f");
    r.ctx.clearLog();
    r.res.drawString("", "a", 0, 0, Anchor(Anchor::BASELINE, Anchor::LEFT));
    EXPECT_EQ(Lines{"new.png 0 -8"}, r.corners());
}

TEST(Resources, NumbersDrawAsTheirTextWithTheCurrentFont) {
    Registry r;
    // The font holds just the digits, the point and the minus sign, which is all the text
    // drawNumber draws needs.
    r.write("digits.zo3d", restest::fontFile("digits.png", "0123456789.-"));
    r.res.createBitmapFont("digits.zo3d", false);
    r.res.useFont("digits");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        int decimals;
        const char* text;
    } cases[] = {
        {3.14159f, 2, "3.14"}, {-2.7f, 0, "-2"}, {0.125f, 2, "0.12"}, {nan, 0, "0"},
        {1e30f, -3, "2147483647"}, {-1e30f, 0, "-2147483648"}, {7.5f, 9, "7.500000000"},
    };
    const Anchor anchor(Anchor::BOTTOM, Anchor::HCENTER);
    // Each case draws its expected text with drawString and uses that log as the reference, so
    // drawNumber has to produce exactly that text: -2.7 gives -2, so digits are cut toward zero,
    // NaN draws 0, ±1e30 clamp to the int range and a negative count of decimals acts as zero.
    for (const Case& c : cases) {
        r.ctx.clearLog();
        r.res.drawString("", c.text, 10, 20, anchor);
        const Lines expected = r.log();
        // One log line per character confirms the reference, so a glyph missing from the font
        // fails here rather than passing as an empty match.
        ASSERT_EQ(std::strlen(c.text), expected.size());
        r.ctx.clearLog();
        r.res.drawNumber(c.value, c.decimals, 10, 20, anchor);
        EXPECT_EQ(expected, r.log()) << c.text;
    }
    EXPECT_EQ("drawNumber supports only digits up to 9, trying to use 10",
              thrown([&] { r.res.drawNumber(1, 10, 0, 0, anchor); }));
}

TEST(Resources, TheClipRectangleReachesTheContextOnceSet) {
    Registry r;
    r.write("ui.zo3d", restest::sheetFile("ui.png", {{"dot", 0, 0, 4, 4, 0, 0}}));
    r.res.createSpriteSheet("ui.zo3d", false);
    // getClipRect reports (-10000, -10000, 10000, 10000) before any set, but the first draw's log
    // shows the context still on its own -32000..32000 clip; the rectangle reaches the context
    // after setClipRect.
    EXPECT_EQ(gr::Rect(-10000, -10000, 10000, 10000), r.res.getClipRect());
    r.res.drawSprite("dot", 1, 2, Anchor());
    r.res.setClipRect(gr::Rect(10, 20, 30, 40));
    r.res.drawSprite("dot", 1, 2, Anchor());
    EXPECT_EQ((Lines{"ui.png src 1 2 4 4 0 0 4 4 clip -32000 -32000 32000 32000",
                     "ui.png src 1 2 4 4 0 0 4 4 clip 10 20 30 40"}),
              r.log());
    EXPECT_EQ(gr::Rect(10, 20, 30, 40), r.res.getClipRect());
}

TEST(Resources, AudioWithoutAnOutput) {
    Registry r;
    // Every call that needs an output throws with this same tail.
    const char* const noOutput = " but no audio output has been created";
    // Four zero bytes serve as the sample data for the in-memory createAudio.
    const char dummy[4] = {};
    struct Case {
        std::function<void()> call;
        std::string message;
    } cases[] = {
        {[&] { r.res.startAudioOutput(); }, std::string("Trying to start audio output") + noOutput},
        {[&] { r.res.createAudio("a.wav", "a", false); }, std::string("Trying to create audio") + noOutput},
        {[&] { r.res.createAudio("a", dummy, 4, audio::AudioConfiguration{1, 16, 22050}); },
         std::string("Trying to create audio") + noOutput},
        {[&] { r.res.playAudio("a", 1, false, 0); }, std::string("Trying to play audio clip") + noOutput},
        {[&] { r.res.stopAudio("a"); }, std::string("Trying to stop audio clip") + noOutput},
        {[&] { r.res.stopAllAudio(); }, std::string("Trying to stop all audio clips") + noOutput},
        {[&] { r.res.pauseAllAudio(); }, std::string("Trying to pause all audio clips") + noOutput},
        {[&] { r.res.resumeAllAudio(); }, std::string("Trying to resume all audio clips") + noOutput},
        {[&] { r.res.startAudioInput(); }, "Trying to start audio input but no audio input has been created"},
        {[&] {
             // Stopping, setting the volume and releasing without an output do nothing and throw
             // nothing.
             r.res.stopAudioOutput();
             r.res.stopAudioInput();
             r.res.setMasterVolume(1);
             r.res.releaseAudio("a");
         },
         "<nothing thrown>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message, thrown(c.call));
    // The volume set above reads back as 0, and nothing counts as playing, by id or by name.
    EXPECT_EQ(0.f, r.res.getMasterVolume());
    EXPECT_FALSE(r.res.isAudioPlaying(0));
    EXPECT_FALSE(r.res.isAudioPlaying("a"));
}

TEST(Resources, TheQueueSkipsQueuedFilesAndLoadsPastAFailure) {
    Registry r;
    r.write("ui.zo3d", restest::sheetFile("ui.png", {{"dot", 0, 0, 4, 4, 0, 0}}));
    r.write("f.zo3d", restest::fontFile("f.png", "a"));
    r.res.queueCreateSpriteSheet("ui.zo3d");
    // A request for a file already queued is dropped, as this font from ui.zo3d shows with a size
    // of 1; the count of 5 after six more calls shows one more drop.
    r.res.queueCreateBitmapFont("ui.zo3d");
    EXPECT_EQ(1, r.res.queueSize());
    r.res.queueCreateSystemFont("system");
    r.res.queueCreateTextGroupSet("missing.zo3d");
    r.res.queueCreateAudio("a.wav", "a"); // fails: there is no audio output
    r.res.queueCreateAudio("b.wav", "a");
    r.res.queueCreateBitmapFont("f.zo3d");
    EXPECT_EQ(5, r.res.queueSize());

    // Each loadQueued loads one entry from the front: the first brings in the sheet, the second
    // the system font.
    r.res.loadQueued();
    EXPECT_NE(nullptr, r.res.getSprite("dot"));
    r.res.loadQueued();
    EXPECT_EQ(3, r.res.queueSize());
    // A failing entry leaves the queue before its error comes out, so the size still drops by one
    // per call and loading moves past it.
    EXPECT_NE("<nothing thrown>", thrown([&] { r.res.loadQueued(); }));
    EXPECT_EQ("Trying to create audio but no audio output has been created", thrown([&] { r.res.loadQueued(); }));
    EXPECT_EQ(1, r.res.queueSize());
    // loadAllQueued loads what is left, here the font f.
    r.res.loadAllQueued();
    EXPECT_EQ(0, r.res.queueSize());
    r.res.useFont("f");
    EXPECT_NE(nullptr, r.res.getFont());
    // On an empty queue loadQueued does nothing.
    r.res.loadQueued();
}
