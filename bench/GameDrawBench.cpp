// The script host's world drawing, side by side with what it stands on: drawGameNative of plain
// sprite objects beside the same image draws made directly (the batcher's floor), masked objects
// beside the same objects plain, clipText beside a linear greedy wrap over the same glyph widths,
// and the particle update beside the same arithmetic over a vector of structs. The drawing rows
// need a display (xvfb-run) and run on the OpenGL 2.0 context.
#include "../source/tests/support/DrawScene.h"
#include "TreePath.h"

#include <GLSurface.h>
#include <Particles.h>

#include <game/Resources.h>
#include <game/Sprite.h>
#include <game/SpriteSheet.h>
#include <gr/Image.h>
#include <gr/gl/GL_Context.h>

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

const int WIDTH = 640;
const int HEIGHT = 480;

/** The host on the OpenGL 2.0 context of a hidden window, with the sample sheet loaded. */
struct GLScene {
    GLSurface surface{WIDTH, HEIGHT, GLSurfaceAttributes{24, 8, false}};
    lang::Ptr<gr::Context> context;
    /** Where the host saves its settings at its end. */
    UserFolder user;
    RecordingOS os;
    TestApp app{&os};
    lang::Ptr<lua::LuaState> lua = new lua::LuaState();
    std::unique_ptr<game::Resources> resources;
    std::unique_ptr<GameLua> host;

    GLScene() {
        context = gr::GL_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, nullptr);
        context->setShaderPath(zotest::treePath(ZO_SHADER_DIR).c_str());
        resources.reset(new game::Resources(context));
        resources->createSpriteSheet(zotest::treePath(ZO_SAMPLE_DATA_DIR "/images/ui.zo3d").c_str(), false);
        host.reset(new GameLua(&app, resources.get(), lua, context));
        run("objects.world = {} setTopLeft(0, 0) setWorldScale(1)");
    }

    void run(const std::string& code) { lua->compile(code.c_str(), int(code.size()), "bench", host.get()); }

    /** count objects with the sample star, spread over the screen, z from 0 to zCount - 1. */
    void objects(int count, int zCount, bool masked) {
        std::string code;
        for (int i = 0; i < count; ++i) {
            const std::string name = "o" + std::to_string(i);
            code += "createBox('" + name + "', 'star', " + std::to_string(position(i).x / 20) + ", " +
                    std::to_string(position(i).y / 20) + ", 1, 1, 1, 0.5, 0, false, false, " +
                    std::to_string(i % zCount) + ") ";
            if (masked)
                code += "setTexture('" + name + "', 'ui') ";
        }
        run(code);
    }

    /** Where object i shows, in drawing units. */
    static math::float2 position(int i) { return math::float2(float(i * 37 % WIDTH), float(i * 53 % HEIGHT)); }

    /** Hands the frame to the driver and waits for it. */
    void finish() {
        context->present();
        glFinish();
    }

    /** A frame of the world drawing; the rows draw one before timing, so shader and texture set-up is not timed. */
    void drawGame() {
        run("drawGameNative()");
        finish();
    }
};

/** drawGameNative of count objects in zCount z values, all masked or all plain. */
void BM_DrawGame(benchmark::State& state, int count, int zCount, bool masked) {
    GLScene scene;
    scene.objects(count, zCount, masked);
    scene.drawGame();
    for (auto _ : state)
        scene.drawGame();
}

/** The draws of 1000 plain objects made directly, without the host. */
void BM_ImageDrawsDirectly(benchmark::State& state) {
    GLScene scene;
    const game::Sprite* star = scene.resources->getSprite("star");
    gr::Image* image = scene.resources->findSpriteSheet("star")->getImage();
    const auto frame = [&] {
        for (int i = 0; i < 1000; ++i) {
            const math::float2 p = GLScene::position(i);
            image->draw(scene.context, p.x - float(star->getPivotX()), p.y - float(star->getPivotY()),
                        star->getPositionInSheetX(), star->getPositionInSheetY(), star->getWidth(),
                        star->getHeight(), float(star->getWidth()), float(star->getHeight()));
        }
        scene.finish();
    };
    frame();
    for (auto _ : state)
        frame();
}

/** A 2000-character paragraph of words of 2 to 11 letters. */
std::string paragraph() {
    std::string text;
    for (int word = 0; text.size() < 2000; ++word) {
        text.append(size_t(2 + word * 7 % 10), char('a' + word % 26));
        text += ' ';
    }
    text.resize(2000);
    return text;
}

const int GLYPH_WIDTH = 10;
const float MAX_WIDTH = 300;

void BM_ClipText(benchmark::State& state) {
    DrawScene scene;
    std::vector<int> codes;
    for (int c = 32; c < 127; ++c)
        codes.push_back(c);
    scene.font("font10", codes, GLYPH_WIDTH);
    lua::LuaTable globals = scene.lua->globals();
    globals.setString("paragraph", paragraph().c_str());
    for (auto _ : state)
        scene.run("clipText('nosuchset', _G.paragraph, 300)");
}

/** Greedy word wrap in one pass over the glyph widths: the line ends as each line starts. */
void BM_LinearGreedyWrap(benchmark::State& state) {
    const std::string text = paragraph();
    const std::vector<int> widths(text.size(), GLYPH_WIDTH);
    std::vector<size_t> ends;
    for (auto _ : state) {
        ends.clear();
        size_t start = 0, lastSpace = 0;
        int width = 0, widthAtSpace = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == ' ') {
                lastSpace = i, widthAtSpace = width;
            }
            width += widths[i];
            if (float(width) >= MAX_WIDTH && lastSpace > start) {
                ends.push_back(lastSpace);
                start = lastSpace + 1;
                width -= widthAtSpace + widths[lastSpace];
            }
        }
        ends.push_back(text.size());
        benchmark::DoNotOptimize(ends.data());
    }
    state.counters["lines"] = double(ends.size());
}

const float DT = 1.0f / 60.0f;

void BM_ParticleUpdate(benchmark::State& state) {
    DrawScene scene;
    scene.sheet("fx", {{"FX", 0, 0, 8, 8, 4, 4}});
    scene.run("particleTable = { particles = { p = { sprites = {'FX'}, lifeTime = 1e30, minVel = 10, maxVel = 50,"
              "  maxAngleEmitter = 360, gravityY = 10, maxAngleVel = 3, maxScaleBegin = 1, maxScaleEnd = 2 } } }");
    Particles* particles = scene.host->particles();
    // A list takes at most 125: the menu and the level list hold 250 together.
    particles->addParticles("p", 250, 0, 0, 640, 480, 0, false, true);
    particles->addParticles("p", 250, 0, 0, 640, 480, 0, true, true);
    for (auto _ : state)
        particles->update(DT, false, &scene.context);
    state.counters["particles"] = double(particles->menuParticles().size() + particles->levelParticles().size());
}

/** The same particle arithmetic over a vector of plain structs. */
void BM_VectorParticleUpdate(benchmark::State& state) {
    struct P {
        float x, y, vx, vy, angle, angleVel, scale, scaleBegin, scaleEnd, age, life;
    };
    std::vector<P> list;
    for (int i = 0; i < 250; ++i)
        list.push_back({float(i), float(i), 1, 2, 0, 0.5f, 1, 1, 2, 0, 1e30f});
    const float gx = 0, gy = 10, f = float(HEIGHT) / 768.0f;
    for (auto _ : state) {
        for (size_t i = 0; i < list.size();) {
            P& p = list[i];
            p.age += DT;
            if (p.age > p.life || p.life <= 0) {
                list.erase(list.begin() + long(i));
                continue;
            }
            p.vx += gx * DT;
            p.vy += gy * DT;
            p.x += p.vx * DT * f;
            p.y += p.vy * DT * f;
            p.angle += p.angleVel * DT;
            p.scale = p.scaleBegin + (p.scaleEnd - p.scaleBegin) * (p.age / p.life);
            ++i;
        }
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["particles"] = double(list.size());
}

BENCHMARK_CAPTURE(BM_DrawGame, plain_1000_in_10_z, 1000, 10, false)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageDrawsDirectly)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawGame, masked_500_in_1_z, 500, 1, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_DrawGame, plain_500_in_1_z, 500, 1, false)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClipText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinearGreedyWrap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleUpdate);
BENCHMARK(BM_VectorParticleUpdate);

} // namespace

BENCHMARK_MAIN();
