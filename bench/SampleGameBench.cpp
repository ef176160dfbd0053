// Frames of the sample game's Level 1 (update and draw, physics running, from the built data) on
// the OpenGL 2.0 context while a bird flies into the tower and brings it down, beside the sprites
// of such a frame drawn straight through gr::Image::draw and beside Box2D alone stepping a copy of
// the level's bodies with the game's settings over the same five seconds. Needs a display
// (xvfb-run).
#include "../source/tests/support/GameAppWorld.h"
#include "../source/tests/support/RawBox2D.h"
#include "TreePath.h"

#include <GLSurface.h>

#include <gr/Image.h>
#include <gr/gl/GL_Context.h>
#include <lang/Throwable.h>

#include <GL/glew.h>
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The game's own view: 1024 pixels high show the world at scale 1.
const int WIDTH = 1280;
const int HEIGHT = 1024;
// Two seconds of frames before the shot: the tower settles on the ground.
const int SETTLE_FRAMES = 120;
// The waiting bird on this view, and the pull that flies it into the tower's foot.
const GameAppWorld::Point BIRD = {160, 790};
const GameAppWorld::Point PULLED = {10, 850};
// Each row runs the five seconds after the launch: the flight, the fall and the settling.
const int FRAMES = 300;

/**
 * Level 1 started the way the shell starts the game, on the given context, a bird just launched:
 * two frames after the release, the launch speed is on the bird.
 */
struct Level1 {
    GameAppWorld world{GameAppWorld::Existing{zotest::treePath(ZO_SAMPLE_ROOT)}};

    explicit Level1(gr::Context* context) {
        world.target = context;
        world.start();
        for (int i = 0; i < SETTLE_FRAMES; ++i)
            world.frame();
        world.drag(BIRD, PULLED);
        world.frame();
        world.frame();
    }

    b2World* physics() { return world.app->getGameLua()->world(); }
};

/** Bodies awake in the world. */
int awake(const b2World* world) {
    int count = 0;
    for (const b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        count += body->IsAwake() ? 1 : 0;
    return count;
}

/** One image draw of a frame, as the recording context logged it: source rectangle or corner coordinates. */
struct SpriteDraw {
    std::string image;
    bool uv = false;
    float x, y, width, height;
    int src[4];
    math::float2 corners[4];
    gr::RenderState2D state;
};

/** The image draws of the frame after the launch, read from the log of a recording null context. */
std::vector<SpriteDraw> recordFrame() {
    lang::Ptr<NullContext> recorder = new NullContext(WIDTH, HEIGHT);
    recorder->logRenderState(true);
    Level1 level(recorder);
    recorder->clearLog();
    level.world.frame();
    std::vector<SpriteDraw> draws;
    for (const std::string& line : recorder->log()) {
        std::istringstream fields(line);
        SpriteDraw d;
        std::string kind, word;
        fields >> d.image >> kind;
        // The log holds the fills and lines too.
        if (kind != "uv" && kind != "src")
            continue;
        fields >> d.x >> d.y >> d.width >> d.height;
        d.uv = kind == "uv";
        if (d.uv) {
            for (math::float2& c : d.corners)
                fields >> c.x >> c.y;
        } else {
            for (int& v : d.src)
                fields >> v;
        }
        fields >> word;
        if (word == "clip") {
            gr::Rect& clip = d.state.clipRect;
            fields >> clip.left >> clip.top >> clip.right >> clip.bottom >> word;
        }
        gr::RenderState2D& s = d.state;
        fields >> s.matrix[0] >> s.matrix[1] >> s.matrix[2] >> s.matrix[3] >> s.translation.x >>
            s.translation.y >> s.scale.x >> s.scale.y >> s.origin.x >> s.origin.y >> s.rotation >> s.alphaFactor;
        if (!fields || word != "state")
            throw std::runtime_error("unreadable draw: " + line);
        draws.push_back(d);
    }
    return draws;
}

/** The hidden window and the OpenGL 2.0 context every row draws on. */
struct GLView {
    GLSurface surface{WIDTH, HEIGHT, GLSurfaceAttributes{24, 8, false}};
    lang::Ptr<gr::Context> context = gr::GL_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, nullptr);

    GLView() { context->setShaderPath(zotest::treePath(ZO_SAMPLE_ROOT "/data/shaders").c_str()); }
};

void SampleLevel1Frame(benchmark::State& state) {
    GLView view;
    Level1 level(view.context);
    for (auto _ : state) {
        level.world.frame();
        glFinish();
    }
    state.counters["awake"] = awake(level.physics());
    state.counters["bodies"] = level.physics()->GetBodyCount();
}

void SampleLevel1SpritesDirectly(benchmark::State& state) {
    const std::vector<SpriteDraw> draws = recordFrame();
    GLView view;
    gr::Context* context = view.context;
    std::map<std::string, lang::Ptr<gr::Image> > images;
    for (const SpriteDraw& d : draws) {
        if (!images.count(d.image)) {
            try {
                images[d.image] = context->createImage(d.image.c_str());
            } catch (const lang::Throwable&) {
                state.SkipWithError(("cannot load " + d.image).c_str());
                return;
            }
        }
    }
    for (auto _ : state) {
        {
            gr::Context::RenderScene scene(context);
            context->clear(0xff000000, true, true, true);
            for (const SpriteDraw& d : draws) {
                context->getRenderState2D() = d.state;
                gr::Image* image = images[d.image];
                if (d.uv)
                    image->draw(context, d.x, d.y, d.width, d.height, d.corners);
                else
                    image->draw(context, d.x, d.y, d.src[0], d.src[1], d.src[2], d.src[3], d.width, d.height);
            }
        }
        context->present();
        glFinish();
    }
    state.counters["sprites"] = double(draws.size());
}

/** A world like the game's holding a copy of every body of from, with its fixtures, pose, speed and sleep. */
void copyBodies(const b2World& from, b2World& to) {
    rawbox2d::setUp(to);
    to.SetGravity(from.GetGravity());
    for (const b2Body* body = from.GetBodyList(); body; body = body->GetNext()) {
        b2BodyDef bd;
        bd.type = body->GetType();
        bd.position = body->GetPosition();
        bd.angle = body->GetAngle();
        bd.linearVelocity = body->GetLinearVelocity();
        bd.angularVelocity = body->GetAngularVelocity();
        bd.linearDamping = body->GetLinearDamping();
        bd.angularDamping = body->GetAngularDamping();
        bd.allowSleep = body->IsSleepingAllowed();
        bd.awake = body->IsAwake();
        bd.fixedRotation = body->IsFixedRotation();
        bd.bullet = body->IsBullet();
        bd.enabled = body->IsEnabled();
        bd.gravityScale = body->GetGravityScale();
        b2Body* copy = to.CreateBody(&bd);
        for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
            b2FixtureDef fd;
            fd.shape = f->GetShape();
            fd.density = f->GetDensity();
            fd.friction = f->GetFriction();
            fd.restitution = f->GetRestitution();
            fd.isSensor = f->IsSensor();
            fd.filter = f->GetFilterData();
            copy->CreateFixture(&fd);
        }
    }
}

/** Box2D alone, per 1/60 s frame: the game steps 1/30 s every other frame and then clears the forces. */
void SampleLevel1Box2D(benchmark::State& state) {
    lang::Ptr<NullContext> context = new NullContext(WIDTH, HEIGHT);
    context->setLogging(false);
    Level1 level(context);
    if (level.physics()->GetJointCount() != 0)
        state.SkipWithError("the copy leaves out joints");
    b2World world(b2Vec2(0, 0));
    copyBodies(*level.physics(), world);
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 2 == 0) {
            world.Step(1.0f / 30.0f, 10, 10);
            world.ClearForces();
        }
    }
    state.counters["awake"] = awake(&world);
    state.counters["bodies"] = world.GetBodyCount();
}

// The scene changes from frame to frame: the game and Box2D run the same five seconds of it (once
// each; --benchmark_repetitions=3 gives medians).
BENCHMARK(SampleLevel1Frame)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES);
BENCHMARK(SampleLevel1SpritesDirectly)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES);
BENCHMARK(SampleLevel1Box2D)->Unit(benchmark::kMicrosecond)->Iterations(FRAMES);

} // namespace

BENCHMARK_MAIN();
