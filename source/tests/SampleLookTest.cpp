// What a player sees of the sample game, read back from the window on both OpenGL back ends:
// the game application over the built data (with the coverage prelude) at 640 x 512, no shell.
// Regions of the frame are checked by colour; the camera maps a world point P (drawing units) to
// 0.5 (P - (0, -900)) at zoom 1 here.
#include "../../zo3d/tests/BackEndTestUtil.h"
#include "TreePath.h"
#include "support/GameAppWorld.h"

#include <gr/gl/GL_Context.h>
#include <gr/gl1/GL1_createContext.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace {

const int WIDTH = 640;
const int HEIGHT = 512;
const int SCORE_PANEL_LEFT = WIDTH - 330;

struct Rgb {
    int r, g, b;
    int luminance() const { return (r * 3 + g * 6 + b) / 10; }
    int spread() const { return std::max({r, g, b}) - std::min({r, g, b}); }
    bool near(const Rgb& o, int limit) const {
        return std::abs(r - o.r) <= limit && std::abs(g - o.g) <= limit && std::abs(b - o.b) <= limit;
    }
    bool sunny() const { return r >= 245 && g >= 200 && b <= 170; }
    bool starYellow() const { return r >= 235 && g >= 180 && g <= 230 && b <= 60; }
};

/** A frame read back from the window. */
class Frame {
public:
    explicit Frame(std::vector<uint8_t> rgba) : m_rgba(std::move(rgba)) {}
    Rgb at(int x, int y) const {
        const size_t i = (size_t(y) * WIDTH + size_t(x)) * 4;
        return {m_rgba[i], m_rgba[i + 1], m_rgba[i + 2]};
    }
    /** How many pixels of the box [x0, x1) x [y0, y1) pass the test. */
    int count(int x0, int y0, int x1, int y1, const std::function<bool(const Rgb&)>& test) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(HEIGHT, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(WIDTH, x1); ++x)
                n += test(at(x, y)) ? 1 : 0;
        return n;
    }
    /** The first row of [y0, y1) that differs by more than 6 in a channel from the row above it
        across more than half the width (a straight edge over the whole view), or -1. */
    int edgeRow(int y0, int y1) const {
        for (int y = std::max(1, y0); y < y1; ++y) {
            int jumps = 0;
            for (int x = 0; x < WIDTH; ++x)
                jumps += at(x, y).near(at(x, y - 1), 6) ? 0 : 1;
            if (jumps > WIDTH / 2)
                return y;
        }
        return -1;
    }

private:
    std::vector<uint8_t> m_rgba;
};

/**
 * How far into its wave file, in seconds, OpenAL Soft's wave writer has come: it writes as it
 * mixes, so a sound started now is heard at this point or later (however late the frames or the
 * mixer run on a loaded machine), and one stopped now is not heard much after it. -1 while the
 * file has no header: the writer holds it in its stdio buffer until some kilobytes of mix follow.
 */
double writtenSoFar(const std::string& wave) {
    // The header only: the file grows by the second, and a test that reads it every frame would
    // slow its own frames the longer it runs.
    std::ifstream file(wave, std::ios::binary);
    std::string bytes(256, '\0');
    file.read(&bytes[0], std::streamsize(bytes.size()));
    bytes.resize(size_t(file.gcount()));
    const size_t data = bytes.find("data", 12);
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(wave, error);
    if (bytes.size() < 32 || data == std::string::npos || error || data + 8 > size)
        return -1;
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const double bytesPerSecond = byte(28) | byte(29) << 8 | byte(30) << 16 | byte(31) << 24;
    return double(size - data - 8) / bytesPerSecond;
}

/** writtenSoFar of a file whose header a test has waited for. */
double written(const std::string& wave) {
    const double at = writtenSoFar(wave);
    if (at < 0)
        ADD_FAILURE() << wave << " has no wave header";
    return std::max(0.0, at);
}

template <class B> class SampleLook : public B::Fixture {
protected:
    SampleLook() : B::Fixture(WIDTH, HEIGHT) {}

    void SetUp() override {
        B::Fixture::SetUp();
        // Nothing reads presented frames: the tests read the back buffer before the swap.
        auto present = [] {};
        context = B::FIXED_FUNCTION ? gr::GL1_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, present)
                                    : gr::GL_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, present);
        world.reset(new GameAppWorld(GameAppWorld::Existing{zotest::treePath(ZO_COVERAGE_DIR)}));
        world->target = context;
        world->start();
        world->app->activateAudio(true);
        play(5);
    }

    void TearDown() override {
        world.reset();
        context = nullptr;
        B::Fixture::TearDown();
    }

    /** Runs frames of 1/60 s; a script error fails the test with its message. */
    void play(int count) { ASSERT_EQ("", world->frames(count)) << "script error"; }

    /** Lua text with the game's globals. */
    void lua(const std::string& text) { world->run(text); }

    std::string value(const std::string& expression) {
        lua("seen = _G.tostring(" + expression + ")");
        return world->app->getGameLua()->getString("seen").c_str();
    }

    /** A frame drawn now, read back. */
    Frame look() {
        play(1);
        return Frame(this->surface().readBack());
    }

    /** Pops the pigs left and runs frames until the level is won. */
    void win() {
        lua("for name, record in _G.pairs(objects.world) do "
            "if record.isPig then record.strength = 0 deadBlocks[name] = record end end");
        for (int i = 0; i < 300 && value("game.state") != "won"; ++i)
            play(1);
        ASSERT_EQ("won", value("game.state"));
    }

    /** Wins and clicks on from the win to the next level; the intro text gone. */
    void nextLevel() {
        win();
        play(40);
        world->app->keyDown(framework::App::KEY_LBUTTON);
        play(1);
        world->app->keyUp(framework::App::KEY_LBUTTON);
        play(2);
        ASSERT_EQ("aim", value("game.state"));
    }

    /** Runs frames in real time, so that sounds play as long as they do in the game. */
    void realTime(int frames) {
        for (int i = 0; i < frames; ++i) {
            play(1);
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
    }

    /**
     * Runs frames in real time until `done` holds, at most `limit` of them: how far the wave writer
     * had come before the frame after which it held (a sound that frame started is heard there or
     * later), or -1 when it never did.
     */
    template <class Done> double writtenBefore(const std::string& wave, int limit, Done done) {
        for (int i = 0; i < limit; ++i) {
            const double at = written(wave);
            realTime(1);
            if (done())
                return at;
        }
        return -1;
    }

    /**
     * The wave file ZO_WAVE_CAPTURE names, once the writer has put out its header: frames run in
     * real time until it has, for at most ten seconds of them.
     */
    void waveCapture(std::string& wave) {
        const char* name = std::getenv("ZO_WAVE_CAPTURE");
        ASSERT_NE(nullptr, name) << "ZO_WAVE_CAPTURE names no wave capture";
        wave = name;
        const int limit = 600;
        for (int i = 0; i < limit && writtenSoFar(wave) < 0; ++i)
            realTime(1);
        ASSERT_LE(0, writtenSoFar(wave)) << wave << " has no wave header after " << limit << " frames in real time";
    }

    /**
     * Runs frames in real time until the clips are mixed to their end and the wave writer has come
     * past them (the mixed buffers still queued for OpenAL, six of 1/40 s, its own mix and the file's
     * buffering lie well within half a second of the file): how far the writer has come then. Each
     * wait is bounded by ten seconds of frames (the longest clip lasts a few).
     */
    double heardTo(const std::string& wave, std::initializer_list<const char*> clips) {
        const int limit = 600;
        for (const char* clip : clips) {
            const auto playing = [&] { return value("res.isAudioPlaying('" + std::string(clip) + "')") == "true"; };
            for (int i = 0; i < limit && playing(); ++i)
                realTime(1);
            if (playing())
                ADD_FAILURE() << clip << " still plays after " << limit << " frames in real time";
        }
        const double end = written(wave) + 0.5;
        for (int i = 0; i < limit && written(wave) < end; ++i)
            realTime(1);
        const double at = written(wave);
        if (at < end)
            ADD_FAILURE() << "the wave writer came to " << at << " s, not " << end << " s, in " << limit
                          << " frames in real time";
        return at;
    }

    /** The HUD as it stands after the level's first seconds: title, level, last score, birds. */
    void pastIntro() {
        lua("game.levelTime = 10");
        play(1);
    }

    lang::Ptr<gr::Context> context;
    std::unique_ptr<GameAppWorld> world;
};

TYPED_TEST_SUITE(SampleLook, betest::BackEnds, betest::BackEndNames);

// A stone slab, the same on both renderers: grey bricks, no sky or sun through it.
TYPED_TEST(SampleLook, ScorePanelIsStone) {
    const Frame frame = this->look();
    const int box[4] = {SCORE_PANEL_LEFT + 4, 14, WIDTH - 14, 96};
    EXPECT_EQ(0, frame.count(box[0], box[1], box[2], box[3], [](const Rgb& c) { return c.spread() > 24; }));
    // Bricks, not one flat colour.
    EXPECT_LT(1000, frame.count(box[0], box[1], box[2], box[3], [](const Rgb& c) { return c.luminance() < 60; }));
    EXPECT_LT(1000, frame.count(box[0], box[1], box[2], box[3], [](const Rgb& c) { return c.luminance() > 70; }));
}

// In a view this narrow the HUD's left column stays clear of the score panel, during the level's
// intro and after it: no band of its lines reaches the panel's left edge beside it.
TYPED_TEST(SampleLook, HudColumnClearOfScorePanel) {
    const auto bandsAtPanel = [](const Frame& f) {
        return f.count(SCORE_PANEL_LEFT - 8, 10, SCORE_PANEL_LEFT - 2, 100,
                       [](const Rgb& c) { return c.luminance() < 140; });
    };
    EXPECT_EQ(0, bandsAtPanel(this->look())) << "intro";
    this->pastIntro();
    EXPECT_EQ(0, bandsAtPanel(this->look())) << "past the intro";
}

// White text over a white cloud, while playing and on the dimmed result screen: the text stays
// brighter than what is around it.
TYPED_TEST(SampleLook, HudTextReadableOverClouds) {
    this->pastIntro();
    // A cloud 8 times its size (1024 x 512 drawing units) on the hills layer, centred at screen (260, 158).
    this->lua("createThemeSprite('testCloud', 'CLOUD_1', 520, -584, 8, 8, 0, 1, 0, false)");
    // "Birds: 3" at (20, 168) (the lines start below the score panel in a view this narrow), over
    // the cloud from x 40 on.
    const auto readable = [](const Frame& f) {
        return f.count(40, 168, 110, 194, [](const Rgb& c) { return c.luminance() > 235; }) > 40 &&
               f.count(40, 166, 110, 196, [](const Rgb& c) { return c.luminance() < 150; }) > 200;
    };
    EXPECT_TRUE(readable(this->look()));
    this->lua("game.state = 'failed' setGameOn(false)");
    EXPECT_TRUE(readable(this->look()));
}

// No straight edge across the sky above the hills or across the ground below its grass, in every
// level, at the widest, the normal and the closest zoom.
TYPED_TEST(SampleLook, NoSeamAtAnyZoom) {
    for (int level = 1; level <= 3; ++level) {
        if (level > 1)
            this->nextLevel();
        this->pastIntro();
        for (const double zoom : {0.5, 1.0, 2.0}) {
            this->lua("game.zoom = " + std::to_string(zoom));
            const Frame frame = this->look();
            // The view is 1024 / zoom units high, its foot at 124: the ground line and world y -400.
            const double scale = HEIGHT / 1024.0 * zoom;
            const int ground = int((1024 / zoom - 124) * scale);
            const int high = int((1024 / zoom - 124 - 400) * scale);
            // From row 150 (below the HUD but for its short last lines) down to world y -400, above
            // every hill; below the grass (10 units).
            EXPECT_EQ(-1, frame.edgeRow(150, high)) << "sky, level " << level << ", zoom " << zoom;
            EXPECT_EQ(-1, frame.edgeRow(ground + int(12 * scale) + 2, HEIGHT))
                << "ground, level " << level << ", zoom " << zoom;
        }
        this->lua("game.zoom = 1");
    }
}

// The sun shows whole in every level: not under the score panel.
TYPED_TEST(SampleLook, SunInSight) {
    for (int level = 1; level <= 3; ++level) {
        if (level > 1)
            this->nextLevel();
        const Frame frame = this->look();
        // Level 2's sun is 0.8 times the size: 32 pixels across here.
        EXPECT_LT(500, frame.count(0, 0, WIDTH, HEIGHT, [](const Rgb& c) { return c.sunny(); })) << "level " << level;
    }
}

// On a win the world only dims: the sun stays a round sun (no fourth star beside the result's three).
TYPED_TEST(SampleLook, SunStaysTheSunOnAWin) {
    const Frame playing = this->look();
    int left = WIDTH, top = HEIGHT, right = 0, bottom = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            if (playing.at(x, y).sunny()) {
                left = std::min(left, x), right = std::max(right, x + 1);
                top = std::min(top, y), bottom = std::max(bottom, y + 1);
            }
    ASSERT_LT(20, right - left);
    this->win();
    // At once: the confetti is still in the middle of the screen, far from the sun.
    const Frame won = this->look();
    int changed = 0;
    for (int y = top - 4; y < bottom + 4; ++y)
        for (int x = left - 4; x < right + 4; ++x) {
            const Rgb before = playing.at(x, y);
            changed += won.at(x, y).near({before.r * 55 / 100, before.g * 55 / 100, before.b * 55 / 100}, 6) ? 0 : 1;
        }
    EXPECT_EQ(0, changed) << "around the sun at " << left << ".." << right << ", " << top << ".." << bottom;
}

// The path flown in one level is not drawn in the next.
TYPED_TEST(SampleLook, FlightPathStaysInItsLevel) {
    // A path of dots across the sky at world y -540 (row 180), seen right of the level's intro text.
    this->lua("for x = 0, 1280, 8 do addToTrajectory(1, x, -540) end");
    const auto dots = [](const Frame& f) {
        return f.count(470, 176, WIDTH, 185, [](const Rgb& c) { return c.r > 250 && c.g > 250 && c.b > 250; });
    };
    ASSERT_LT(50, dots(this->look()));
    this->nextLevel();
    EXPECT_EQ(0, dots(this->look()));
}

// While the bird is pulled back, the slingshot's bands end under it: none of their brown shows
// on the bird.
TYPED_TEST(SampleLook, BandsPassUnderTheBird) {
    GameAppWorld& w = *this->world;
    w.app->mouseMove(80, 395);
    this->play(2);
    w.app->keyDown(framework::App::KEY_LBUTTON);
    this->play(2);
    for (int step = 1; step <= 5; ++step) {
        w.app->mouseMove(80 - 12 * step, 395 + 5 * step);
        this->play(1);
    }
    ASSERT_EQ("drag", this->value("game.state"));
    const Frame frame = this->look();
    const int x = int(std::stof(this->value("objects.world[game.bird].x")) * 10);
    const int y = int(std::stof(this->value("objects.world[game.bird].y")) * 10 + 450);
    ASSERT_LT(100, frame.count(x - 8, y - 8, x + 9, y + 9, [](const Rgb& c) { return c.near({220, 40, 40}, 30); }))
        << "no bird at " << x << ", " << y;
    EXPECT_EQ(0, frame.count(x - 8, y - 8, x + 9, y + 9, [](const Rgb& c) { return c.near({80, 40, 20}, 12); }));
}

// The win's confetti falls behind "Click for the next level" and its button.
TYPED_TEST(SampleLook, ConfettiBehindTheButton) {
    this->win();
    // The button: 380 x 56 centred 60 below the middle.
    int covered = 0, seen = 0;
    for (int i = 0; i < 30; ++i) {
        const Frame frame = this->look();
        this->play(4);
        const auto star = [](const Rgb& c) { return c.starYellow(); };
        seen += frame.count(0, 0, WIDTH, HEIGHT, star);
        covered += frame.count(WIDTH / 2 - 185, HEIGHT / 2 + 36, WIDTH / 2 + 185, HEIGHT / 2 + 84, star);
    }
    ASSERT_LT(0, seen);
    EXPECT_EQ(0, covered);
}

// The pointer is a white dot with a dark ring: both show on the light sky.
TYPED_TEST(SampleLook, CursorShowsOnTheSky) {
    this->world->app->mouseMove(560, 260);
    const Frame frame = this->look();
    EXPECT_LT(10, frame.count(554, 254, 567, 267, [](const Rgb& c) { return c.luminance() > 245; }));
    EXPECT_LT(10, frame.count(552, 252, 569, 269, [](const Rgb& c) { return c.luminance() < 60; }));
}

// Level 3's wall of three stone blocks shows one stone texture: no sky or hill between the blocks.
TYPED_TEST(SampleLook, WallBlocksJoin) {
    this->nextLevel();
    this->nextLevel();
    ASSERT_EQ("Level3.lua", this->value("loadedObjects.filename"));
    const Frame frame = this->look();
    // Blocks 2 units square at x 24, y -1, -3, -5: screen x 230 to 250, y 390 to 450.
    // The stone's greys differ by 8 at most between channels; sky or hill mixed in by more.
    EXPECT_EQ(0, frame.count(232, 392, 248, 448, [](const Rgb& c) { return c.spread() > 12; }));
}

// A failed level has its sound, and a block that breaks its own.
TYPED_TEST(SampleLook, FailingAndBreakingAreHeard) {
    this->lua("objects.world.beam2.strength = 0 deadBlocks.beam2 = objects.world.beam2");
    // A physics step every other frame; the block goes after one.
    this->play(2);
    EXPECT_EQ("true", this->value("res.isAudioPlaying('wood_break')"));
    // The birds used, nothing moving: the level fails.
    this->lua("game.birdIndex = #game.level.birds game.state = 'wait' game.stateTime = 2");
    for (int i = 0; i < 600 && this->value("game.state") != "failed"; ++i)
        this->play(1);
    ASSERT_EQ("failed", this->value("game.state"));
    EXPECT_EQ("true", this->value("res.isAudioPlaying('level_failed')"));
}

/** A value of sox's stat for a wave file and effects. */
double soxStat(const std::string& wave, const std::string& effects, const std::string& name) {
    const std::string command = "sox '" + wave + "' -n " + effects + " stat 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char line[256];
    while (pipe && fgets(line, sizeof line, pipe))
        text += line;
    EXPECT_TRUE(pipe && pclose(pipe) == 0) << command << "\n" << text;
    const size_t at = text.find(name + ":");
    EXPECT_NE(std::string::npos, at) << text;
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + name.size() + 1);
}

/** The maximum amplitude of a stretch of a wave file. */
double loudest(const std::string& wave, double from, double seconds) {
    return soxStat(wave, "trim " + std::to_string(std::max(0.0, from)) + " " + std::to_string(seconds),
                   "Maximum amplitude");
}

// Level 2's log rolling and then a launch, heard through OpenAL Soft's wave writer (its own CTest
// case sets the driver and names the file in ZO_WAVE_CAPTURE): the rolling is no more than 12 dB
// below the launch. Frames run in real time, so that sounds play as long as they do in the game;
// the events are placed in the file by how far the writer had come, not by the clock.
TYPED_TEST(SampleLook, RollingHeardBesideTheLaunch) {
    std::string wave;
    ASSERT_NO_FATAL_FAILURE(this->waveCapture(wave));
    this->nextLevel();
    this->lua("res.stopAudio('level_won')");
    const double level = written(wave);
    this->realTime(150);
    ASSERT_EQ("true", this->value("res.isAudioPlaying('wood_rolling')"));
    GameAppWorld& w = *this->world;
    w.app->mouseMove(80, 395);
    this->realTime(2);
    w.app->keyDown(framework::App::KEY_LBUTTON);
    this->realTime(2);
    for (int step = 1; step <= 5; ++step) {
        w.app->mouseMove(80 - 15 * step, 395 + 6 * step);
        this->realTime(1);
    }
    const double beforeLaunch = written(wave);
    w.app->keyUp(framework::App::KEY_LBUTTON);
    this->realTime(40);
    this->world.reset();
    // The log is pushed into its roll for its first seconds: the loudest of its roll before the
    // launch, half a second after the level's start; the launch is heard somewhere after that.
    const double rolling = loudest(wave, level + 0.5, beforeLaunch - level - 0.5);
    const double launched = loudest(wave, beforeLaunch, written(wave) - beforeLaunch);
    EXPECT_LT(0.005, rolling);
    EXPECT_LE(launched / 4, rolling) << "rolling " << rolling << ", launch " << launched;
}

// A level's end heard through the wave writer as above (a case of its own names the file): the fail
// and the win jingles peak no more than 3 dB under Level 1's tower breaking. Each sound is looked
// for from where the writer was before the frame that started it to where it has been written
// whole, however slowly the frames run.
TYPED_TEST(SampleLook, JinglesAsLoudAsABreak) {
    std::string wave;
    ASSERT_NO_FATAL_FAILURE(this->waveCapture(wave));
    const auto is = [this](const char* state) { return [this, state] { return this->value("game.state") == state; }; };
    // Wood and glass of the tower break at once, the first sound.
    this->lua("for _, name in _G.ipairs({'top', 'glass1'}) do deadBlocks[name] = objects.world[name] end");
    const double broken = this->writtenBefore(wave, 10, [this] {
        return this->value("objects.world.top == nil and objects.world.glass1 == nil") == "true";
    });
    ASSERT_LE(0, broken) << "the tower did not break";
    const double breakEnd = this->heardTo(wave, {"glass_break", "wood_break"});
    this->lua("game.birdIndex = #game.level.birds game.state = 'wait' game.stateTime = 2");
    const double failed = this->writtenBefore(wave, 180, is("failed"));
    ASSERT_LE(0, failed) << "the level did not fail";
    const double failEnd = this->heardTo(wave, {"level_failed"});
    // The result screen takes keys after a moment of game time: R until the level starts again.
    for (int i = 0; i < 60 && this->value("game.state") == "failed"; ++i) {
        this->world->app->keyDown(framework::App::KEY_R);
        this->realTime(1);
        this->world->app->keyUp(framework::App::KEY_R);
        this->realTime(1);
    }
    this->realTime(30);
    ASSERT_EQ("aim", this->value("game.state"));
    this->lua("for name, record in _G.pairs(objects.world) do "
              "if record.isPig then record.strength = 0 deadBlocks[name] = record end end");
    const double won = this->writtenBefore(wave, 150, is("won"));
    ASSERT_LE(0, won) << "the level was not won";
    const double wonEnd = this->heardTo(wave, {"level_won"});
    this->world.reset();
    const double breaking = loudest(wave, broken, breakEnd - broken);
    EXPECT_LT(0.05, breaking);
    for (const auto& jingle : {std::make_pair(failed, failEnd), std::make_pair(won, wonEnd)})
        EXPECT_LE(breaking * 0.708, loudest(wave, jingle.first, jingle.second - jingle.first))
            << "break " << breaking << ", jingle at " << jingle.first << " s";
}

} // namespace
