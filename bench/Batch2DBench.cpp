// The 2D batchers of the OpenGL 2.0 and the fixed-function context beside
// immediate-mode OpenGL and SDL2's geometry renderer ("opengl", batching on), each in its own 1024 x 768 hidden
// window and context, drawing the same 10k 8 x 8 quads per frame; a frame
// ends with glFinish (no swap). Run under xvfb-run -a. Counters: draws per
// frame (the batcher's) and quads per second.
#include <GL/glew.h>

#include <GLSurface.h>

#include <gr/Image.h>
#include <gr/gl/GL_Context.h>
#include <gr/gl1/GL1_createContext.h>
#include <sys/Window.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "TreePath.h"

namespace {

const int WIDTH = 1024;
const int HEIGHT = 768;
// Each scene draws this many 8 × 8 quads per frame.
const int QUADS = 10000;

enum Scene { ONE_COLOUR, IMAGE, ALTERNATING };

struct Quad {
    int x;
    int y;
    unsigned colour; // A8R8G8B8
};

// Quads fill the window row by row in 8-pixel cells, 128 to a row. For example, i = 130 gives x =
// 1040 % 1024 = 16 and y = 1040 / 1024 × 8 = 8. The 10000 quads need 79 rows, reaching y = 624, so
// the % HEIGHT never wraps. In the alternating scene every odd quad has alpha 0x80 and the rest
// are opaque.
std::vector<Quad> quads(Scene scene) {
    std::vector<Quad> out;
    for (int i = 0; i < QUADS; ++i) {
        const bool translucent = scene == ALTERNATING && i % 2 == 1;
        out.push_back(Quad{(i * 8) % WIDTH, (i * 8 / WIDTH * 8) % HEIGHT, translucent ? 0x80FF8040u : 0xFFFF8040u});
    }
    return out;
}

// The draws counter is a plain per-frame number, not a rate. The quads/s counter is frames times
// QUADS as a rate.
void count(benchmark::State& state, double drawsPerFrame) {
    state.counters["draws"] = drawsPerFrame;
    state.counters["quads/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * QUADS, benchmark::Counter::kIsRate);
}

void batcher(benchmark::State& state, Scene scene, bool fixedFunction) {
    // The surface owns the hidden window and the OpenGL context that the batcher's context draws
    // into. It lives until the function returns.
    GLSurface surface(WIDTH, HEIGHT, GLSurfaceAttributes{24, 8, false});
    lang::Ptr<gr::Context> context =
        fixedFunction ? gr::GL1_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, nullptr)
                      : gr::GL_createContext(WIDTH, HEIGHT, gr::Context::ORIENTATION_0, nullptr);
    context->setShaderPath(zotest::treePath(ZO_SHADER_DIR).c_str());
    lang::Ptr<gr::Image> image = context->createImage(16, 16, 0, gr::SurfaceFormat::A8B8G8R8, nullptr);
    const std::vector<Quad> items = quads(scene);
    int primitives = 0;
    for (auto _ : state) {
        // The primitives rendered during one frame are the difference of the counter around it.
        // Only the last frame's figure is reported.
        const int before = context->statistics().renderedPrimitives;
        for (const Quad& q : items) {
            if (scene == IMAGE)
                image->draw(context, float(q.x), float(q.y), 0, 0, 16, 16, 8, 8);
            else
                context->fillRect2D(q.colour, q.x, q.y, 8, 8);
        }
        // present hands the pending batch to OpenGL, and glFinish waits for the GPU, so each
        // frame's time includes the drawing itself.
        context->present();
        glFinish();
        primitives = context->statistics().renderedPrimitives - before;
    }
    count(state, primitives);
}

void immediateMode(benchmark::State& state, Scene scene) {
    GLSurface surface(WIDTH, HEIGHT, GLSurfaceAttributes{24, 8, false});
    // glewInit loads the entry points for this surface's context.
    glewInit();
    GLuint texture = 0;
    if (scene == IMAGE) {
        const std::vector<unsigned char> pixels(16 * 16 * 4, 200);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        // With a linear minification filter the texture is complete without mipmaps. The default
        // filter would need them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glEnable(GL_TEXTURE_2D);
    }
    glMatrixMode(GL_PROJECTION);
    // This maps pixel coordinates with the origin at the top left and y growing downward, like the
    // quads' coordinates.
    glOrtho(0, WIDTH, HEIGHT, 0, -1, 1);
    const std::vector<Quad> items = quads(scene);
    for (auto _ : state) {
        glBegin(GL_QUADS);
        for (const Quad& q : items) {
            // Per-quad blending needs a glEnd and a state change, as the batcher's key does.
            if (scene == ALTERNATING) {
                glEnd();
                // An opaque quad (alpha 0xFF) draws with blending off, and a translucent one with
                // blending on.
                if (q.colour >> 24 == 0xFF)
                    glDisable(GL_BLEND);
                else
                    glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glBegin(GL_QUADS);
            }
            glColor4ub(GLubyte(q.colour >> 16), GLubyte(q.colour >> 8), GLubyte(q.colour), GLubyte(q.colour >> 24));
            glTexCoord2f(0, 0);
            glVertex3f(float(q.x), float(q.y), 0);
            glTexCoord2f(1, 0);
            glVertex3f(float(q.x + 8), float(q.y), 0);
            glTexCoord2f(1, 1);
            glVertex3f(float(q.x + 8), float(q.y + 8), 0);
            glTexCoord2f(0, 1);
            glVertex3f(float(q.x), float(q.y + 8), 0);
        }
        glEnd();
        glFinish();
    }
    glDeleteTextures(1, &texture);
    // In the alternating scene every quad closes and reopens the glBegin block, so the report
    // counts QUADS draws. The other scenes use one block, so they count 1.
    count(state, scene == ALTERNATING ? QUADS : 1);
}

void sdlGeometry(benchmark::State& state, Scene scene, bool oneCall) {
    sys::startVideo();
    // The hints must be set before SDL_CreateRenderer to pick the OpenGL renderer with batching.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_Texture* texture = nullptr;
    if (scene == IMAGE) {
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 16, 16);
        const std::vector<unsigned char> pixels(16 * 16 * 4, 200);
        SDL_UpdateTexture(texture, nullptr, pixels.data(), 16 * 4);
    }
    const std::vector<Quad> items = quads(scene);
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    for (const Quad& q : items) {
        // The A8R8G8B8 colour is split into SDL's red, green, blue and alpha bytes.
        const SDL_Color c{Uint8(q.colour >> 16), Uint8(q.colour >> 8), Uint8(q.colour), Uint8(q.colour >> 24)};
        const int base = int(vertices.size());
        vertices.push_back(SDL_Vertex{SDL_FPoint{float(q.x), float(q.y)}, c, SDL_FPoint{0, 0}});
        vertices.push_back(SDL_Vertex{SDL_FPoint{float(q.x + 8), float(q.y)}, c, SDL_FPoint{1, 0}});
        vertices.push_back(SDL_Vertex{SDL_FPoint{float(q.x), float(q.y + 8)}, c, SDL_FPoint{0, 1}});
        vertices.push_back(SDL_Vertex{SDL_FPoint{float(q.x + 8), float(q.y + 8)}, c, SDL_FPoint{1, 1}});
        // Corners are pushed top-left, top-right, bottom-left, bottom-right, so 0,1,2 and 2,1,3
        // are the quad's two triangles.
        for (int corner : {0, 1, 2, 2, 1, 3})
            indices.push_back(base + corner);
    }
    for (auto _ : state) {
        if (oneCall) {
            SDL_RenderGeometry(renderer, texture, vertices.data(), int(vertices.size()), indices.data(),
                               int(indices.size()));
        } else {
            for (int i = 0; i < QUADS; ++i)
                SDL_RenderGeometry(renderer, texture, &vertices[size_t(i) * 4], 4, &indices[0], 6);
        }
        // The flush pushes SDL's queued commands to OpenGL, and glFinish then waits for them to be
        // drawn.
        SDL_RenderFlush(renderer);
        glFinish();
    }
    // SDL reports no draw count, so draws is 0 here.
    count(state, 0);
    if (texture)
        SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

void registerScene(const char* name, Scene scene) {
    const std::string n = name;
    // Waiting in glFinish costs little CPU time, so wall-clock time is measured instead.
    benchmark::RegisterBenchmark((n + "/batcher").c_str(), batcher, scene, false)->UseRealTime();
    benchmark::RegisterBenchmark((n + "/batcher_fixed_function").c_str(), batcher, scene, true)->UseRealTime();
    benchmark::RegisterBenchmark((n + "/glBegin").c_str(), immediateMode, scene)->UseRealTime();
    benchmark::RegisterBenchmark((n + "/SDL_RenderGeometry_perQuad").c_str(), sdlGeometry, scene, false)
        ->UseRealTime();
    benchmark::RegisterBenchmark((n + "/SDL_RenderGeometry_oneCall").c_str(), sdlGeometry, scene, true)
        ->UseRealTime();
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Three scenes, each registered with five renderers, make fifteen benchmarks.
    registerScene("fills_one_colour", ONE_COLOUR);
    registerScene("image_quads", IMAGE);
    registerScene("fills_alternating_alpha", ALTERNATING);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
