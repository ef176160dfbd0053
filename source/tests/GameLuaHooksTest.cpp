// The platform functions of the host against the recording platform and test application.
#include "support/GameLuaFixture.h"

#include <audio/AudioClip.h>
#include <audio/AudioConfiguration.h>
#include <audio/AudioOutput.h>
#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// requestExit only records the quit request with exit code 0. It does not stop the chunk, so the
// assignment written after it still runs, as the check on "after" shows.
TEST(GameLuaHooks, RequestExitQuitsButTheScriptGoesOn) {
    GameLuaFixture f;
    f.run("requestExit() after = 1");
    EXPECT_TRUE(f.app.quitRequested());
    EXPECT_EQ(0, f.app.exitCode());
    EXPECT_EQ(1.0f, f.host->getNumber("after"));
}

TEST(GameLuaHooks, PrintPassesTheTextUnformatted) {
    GameLuaFixture f;
    // The first text holds printf-style and placeholder markers, which must reach the debug sink
    // exactly as written. The empty string must still produce a line of its own.
    f.run("print('%s%n{0}') print('')");
    EXPECT_EQ((Calls{"%s%n{0}", ""}), f.debug.lines());
}

TEST(GameLuaHooks, WindowFunctionsForwardToThePlatform) {
    GameLuaFixture f;
    // Starting in fullscreen means the false read back later can only come from
    // setFullScreenMode(false), not from a default.
    f.os.fullscreen = true;
    f.run("captureMouse(true) captured = isMouseCaptured() setFullScreenMode(false) full = isInFullScreenMode() "
          "setGameOn(true) setGameOn(false)");
    // The recorded order follows the script. setGameOn(true) becomes "allowSleep false" and
    // setGameOn(false) becomes "allowSleep true", so sleep is disallowed while the game is on.
    EXPECT_EQ((Calls{"captureMouse true", "setFullscreen false", "allowSleep false", "allowSleep true"}), f.os.calls);
    EXPECT_TRUE(f.host->getBoolean("captured"));
    EXPECT_TRUE(f.host->isBoolean("full"));
    EXPECT_FALSE(f.host->getBoolean("full"));
}

// Each case runs in a fresh fixture, so the recorded calls hold only that case's call. Numbers are
// truncated toward zero: 1023.9 gives 1023, 767.5 gives 767 and -5.5 gives -5. The NaN from 0/0
// becomes 0, and ±1e30 saturate to the int limits 2147483647 and -2147483648.
TEST(GameLuaHooks, ResolutionIsTruncatedAndSaturated) {
    const struct {
        const char* args;
        const char* call;
    } cases[] = {
        {"1023.9, 767.5", "setResolution 1023 767"},
        {"0/0, 1e30", "setResolution 0 2147483647"},
        {"-5.5, -1e30", "setResolution -5 -2147483648"},
    };
    for (const auto& c : cases) {
        GameLuaFixture f;
        f.run(std::string("setResolution(") + c.args + ")");
        EXPECT_EQ((Calls{c.call}), f.os.calls) << c.args;
    }
}

// Only the last argument is read, and only when it is a table whose deterministicPhysics is a
// boolean. So "5, {…}" turns the flag on, while "{…}, 5", an empty table and the number 1 leave it
// off.
TEST(GameLuaHooks, GameParametersReadOnlyALastTableWithABoolean) {
    const struct {
        const char* args;
        bool deterministic;
    } cases[] = {
        {"{deterministicPhysics = true}", true},
        {"5, {deterministicPhysics = true}", true},
        {"", false},
        {"5", false},
        {"{}", false},
        {"{deterministicPhysics = 1}", false},
        {"{deterministicPhysics = true}, 5", false},
    };
    for (const auto& c : cases) {
        GameLuaFixture f;
        f.run(std::string("setGameParameters(") + c.args + ")");
        EXPECT_EQ(c.deterministic, f.host->deterministicPhysics()) << c.args;
    }
    // A later call with false must clear the flag, so an earlier true does not stick.
    GameLuaFixture f;
    f.run("setGameParameters({deterministicPhysics = true}) setGameParameters({deterministicPhysics = false})");
    EXPECT_FALSE(f.host->deterministicPhysics());
}

TEST(GameLuaHooks, VideoNeverPlaysOnTheDesktopAndItsEndResumesFrames) {
    GameLuaFixture f;
    // On the desktop, playVideo makes no platform call at all.
    f.run("playVideo('intro.m4v')");
    EXPECT_TRUE(f.os.calls.empty());
    // Only the end of a video asks the platform to start updating again.
    f.host->videoPlayEnded();
    EXPECT_EQ((Calls{"startUpdate"}), f.os.calls);
}

TEST(GameLuaHooks, NewsFunctionsWithoutAViewDoNothing) {
    GameLuaFixture f;
    // Without createZarmoNews, none of these calls makes a view. Loading and showing leave their
    // state globals nil rather than false.
    f.run("destroyZarmoNews() loadZarmoNewsContent('https://example.org') reloadZarmoNewsContent() "
          "showZarmoNews() hideZarmoNews()");
    EXPECT_EQ(nullptr, f.host->newsView());
    EXPECT_TRUE(f.host->isNil("zarmoNewsIsShown"));
    EXPECT_TRUE(f.host->isNil("zarmoNewsURLIsLoaded"));
}

TEST(GameLuaHooks, NewsViewIsMadeOnceAndReportsItsState) {
    GameLuaFixture f;
    f.run("createZarmoNews(10, 20, 300.7, 200)");
    pf::WebView* view = f.host->newsView();
    ASSERT_NE(nullptr, view);
    // A second createZarmoNews keeps the first view, so the new rectangle has no effect on which
    // view exists.
    f.run("createZarmoNews(1, 2, 3, 4)");
    EXPECT_EQ(view, f.host->newsView());

    f.run("showZarmoNews()");
    EXPECT_TRUE(f.host->getBoolean("zarmoNewsIsShown"));
    f.run("hideZarmoNews()");
    EXPECT_TRUE(f.host->isBoolean("zarmoNewsIsShown"));
    EXPECT_FALSE(f.host->getBoolean("zarmoNewsIsShown"));

    // The desktop view fails every load at once.
    for (const char* load : {"loadZarmoNewsContent('https://example.org/news')", "reloadZarmoNewsContent()"}) {
        // Setting the flag to true first makes sure a false afterwards comes from the failed load
        // and not from a leftover value.
        f.host->setBoolean("zarmoNewsURLIsLoaded", true);
        f.run(load);
        EXPECT_TRUE(f.host->isBoolean("zarmoNewsURLIsLoaded")) << load;
        EXPECT_FALSE(f.host->getBoolean("zarmoNewsURLIsLoaded")) << load;
    }
    f.run("destroyZarmoNews()");
    EXPECT_EQ(nullptr, f.host->newsView());
}

TEST(GameLuaHooks, OnlyTheNewsTitleCountsAsLoaded) {
    const std::string title = GameLua::NEWS_TITLE;
    // The length is fixed at 18 so that substr(0, 17) is exactly one character short of the title.
    ASSERT_EQ(18u, title.size());
    const struct {
        bool ok;
        std::string title;
        bool loaded;
    } cases[] = {
        {true, title, true},
        {false, title, false},
        {true, title + "x", false},
        {true, title.substr(0, 17), false},
        {true, "", false},
    };
    // One fixture serves every case, so each case must overwrite the previous result. That
    // includes a true followed by a false.
    GameLuaFixture f;
    for (const auto& c : cases) {
        f.host->onUrlLoadCompleted(c.ok, c.title.c_str(), nullptr);
        EXPECT_EQ(c.loaded, f.host->getBoolean("zarmoNewsURLIsLoaded")) << c.title;
    }
    // The link callback is expected to return 2 for any URL shown here.
    EXPECT_EQ(2, f.host->onLinkClicked("https://example.org", nullptr));
    // Neither the link nor running update afterwards may reach the platform.
    f.host->callLuaFunction("update");
    EXPECT_TRUE(f.os.calls.empty());
}

TEST(GameLuaHooks, CreateAssetsLimitsTheClipsOfFiveTracks) {
    // The fixture made with true has an audio output; createAssets needs it to set the per-track
    // limits.
    GameLuaFixture f(true);
    f.run("function createStartUpAssets() assetsCreated = true end");
    f.host->createAssets();
    EXPECT_TRUE(f.host->getBoolean("assetsCreated"));

    audio::AudioOutput* output = f.resources->getAudioOutput();
    ASSERT_NE(nullptr, output);
    audio::AudioConfiguration config;
    config.channels = 1;
    config.bitsPerSample = 16;
    config.samplesPerSecond = 22050;
    // 2205 samples of 16-bit mono at 22050 Hz make a 0.1 s clip of 4410 bytes.
    const std::vector<short> samples(2205, 1000);
    lang::Ptr<audio::AudioClip> clip =
        new audio::AudioClip(output, samples.data(), static_cast<int>(samples.size() * sizeof(short)), config);
    // Tracks 1 to 5 accept 4, 6, 3, 5 and 5 clips. Each further clip on a full track is refused
    // with -1, while other tracks keep their own room.
    const int limits[] = {4, 6, 3, 5, 5};
    for (int track = 1; track <= 5; ++track) {
        for (int i = 0; i < limits[track - 1]; ++i)
            EXPECT_GE(output->playClip(clip, 1.0f, true, track), 0) << "track " << track << ", clip " << i;
        EXPECT_EQ(-1, output->playClip(clip, 1.0f, true, track)) << "track " << track;
    }
    // The playing clips are stopped before the fixture and its output go away.
    output->stopClips();
}

TEST(GameLuaHooks, CreateAssetsWithoutOutputOrCallback) {
    {
        // Without an audio output, createAssets still calls createStartUpAssets and does not
        // throw.
        GameLuaFixture f;
        f.run("function createStartUpAssets() end");
        EXPECT_NO_THROW(f.host->createAssets());
    }
    GameLuaFixture f;
    // Without a createStartUpAssets function in the script, createAssets raises a LuaException.
    EXPECT_THROW(f.host->createAssets(), lua::LuaException);
}

TEST(GameLuaHooks, OtherPlatformsFunctionsTouchNothing) {
    const char* const calls[] = {
        "callVersionUpdater()", "createDirectory('saves')", "goToTaskSwitcherLua()", "initGameCenter()",
        "getLeaderboardScoresForPlayers()", "getLeaderboardScoresForRange('best', 1, 10)", "showLeaderboards()",
        "showAchievements()", "postHighscore('best', 100)", "unlockAchievement('first', 'First')",
        "showAdvertisement()", "hideAdvertisement()", "showVideoAdvertisement()", "requestVideoAd()",
        "requestAndShowVideo()", "requestAd()", "logFlurryEvent('start')", "logFlurryEventWithParam('a', 'b', 'c')",
        "logFlurryEventWithParams('a', 'b')", "enableiAds()", "disableiAds()", "requestInterstitial()",
        "showInterstitial()", "checkDirectory('.')",
    };
    // The count guards the list against entries lost in editing; the loop would pass silently with
    // fewer.
    ASSERT_EQ(24u, sizeof(calls) / sizeof(calls[0]));
    GameLuaFixture f;
    // Every entry but the test's own three, as "key=value" text.
    f.run("local pairs, tostring, table = _G.pairs, _G.tostring, _G.table "
          "local own = {before = true, after = true, hostState = true} "
          "function hostState() local list = {} for k, v in pairs(this) do "
          "  if not own[k] then list[#list + 1] = tostring(k) .. '=' .. tostring(v) end end "
          "  table.sort(list) return table.concat(list, ';') end "
          "before = hostState()");
    for (const char* call : calls) {
        // Wrapping the call in a local table constructor keeps any results out of the host table,
        // so only side effects could change the snapshot.
        f.run(std::string("local r = {") + call + "} after = hostState()");
        EXPECT_EQ(std::string(f.host->getString("before").c_str()), f.host->getString("after").c_str()) << call;
    }
    EXPECT_TRUE(f.os.calls.empty());
    EXPECT_FALSE(f.app.quitRequested());

    // Even the fixture's own data folder is reported as not existing: the answer is the boolean
    // false, not nil.
    f.run("exists = checkDirectory('" + f.data.path() + "')");
    EXPECT_TRUE(f.host->isBoolean("exists"));
    EXPECT_FALSE(f.host->getBoolean("exists"));
}

// The natives of other platforms that nothing calls: the host, its scripts and the platform
// stay as they were.
TEST(GameLuaHooks, UncalledNativesOfOtherPlatformsTouchNothing) {
    // The natives are member functions taking no arguments, called through pointers so one loop
    // covers all 26.
    void (GameLua::*const natives[])() = {
        &GameLua::prepareGameCenter, &GameLua::removeGameCenter, &GameLua::removeSupport, &GameLua::getFriends,
        &GameLua::setFriends, &GameLua::getLeaderboardCategories, &GameLua::setLeaderboardCategories,
        &GameLua::getLeaderboardScoresForFriends, &GameLua::setLeaderboardScores, &GameLua::getAchievements,
        &GameLua::setAchievements, &GameLua::setAchievementMetaData, &GameLua::getLeaderboardScoreForLocalPlayer,
        &GameLua::showAchievementPopUp, &GameLua::highScoresPosted, &GameLua::stopMainMenuAnimation,
        &GameLua::hideLoadingInitGameCenter, &GameLua::prepareiAd, &GameLua::setInterstitialReady,
        &GameLua::interstitialDismissed, &GameLua::prepareAdMob, &GameLua::requestAdCallback, &GameLua::startAdTimer,
        &GameLua::setVideoReady, &GameLua::hidingFinished, &GameLua::fullScreenAdDisappeared,
    };
    ASSERT_EQ(26u, sizeof(natives) / sizeof(natives[0]));
    GameLuaFixture f;
    // Every entry of the host table but eval's own, as sorted "key=value" text.
    const std::string state = "(function() local list = {} for k, v in _G.pairs(this) do if k ~= '_result' then "
                              "list[#list + 1] = _G.tostring(k) .. '=' .. _G.tostring(v) end end "
                              "_G.table.sort(list) return _G.table.concat(list, ';') end)()";
    // The snapshot is taken before damageOverTime, so the comparison covers its effects as well as
    // the natives'.
    const std::string before = f.eval(state);
    f.host->damageOverTime(0.5f);
    for (auto native : natives)
        (f.host.get()->*native)();
    EXPECT_EQ(before, f.eval(state));
    EXPECT_TRUE(f.os.calls.empty());
    EXPECT_TRUE(f.debug.lines().empty());
    // The unique ID must still be the fixed string expected here after all the natives ran.
    EXPECT_STREQ("werouyamsruuw", getUniqueID().c_str());
}

} // namespace
