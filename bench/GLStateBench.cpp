// The state mirrors beside the OpenGL calls they save, on a real context
// (run by hand under xvfb-run -a). Each pair is registered together so the
// report shows it side by side.

#include <GL/glew.h>

#include <gr/gl/GL_State.h>
#include <gr/gl1/GL1_State.h>

#include <benchmark/benchmark.h>

#include <memory>

using gr::GL1_State;
using gr::GL_State;

namespace {

// Each timed iteration of the pass rows makes a million begin or sendDirectly calls, which is why
// those rows report in milliseconds.
const int PASSES = 1000000;

// Two passes that differ in every item but the program.
GL_State passState(bool blended) {
    GL_State s;
    s.parse("EnableBlending", blended ? "TRUE" : "FALSE");
    s.parse("EnableCulling", blended ? "FALSE" : "TRUE");
    s.parse("CullFace", blended ? "FRONT" : "BACK");
    s.parse("EnableDepthTest", blended ? "FALSE" : "TRUE");
    s.parse("EnableDepthMask", blended ? "FALSE" : "TRUE");
    s.parse("DepthFunc", blended ? "LEQUAL" : "LESS");
    s.parse("BlendEquation", blended ? "FUNC_SUBTRACT" : "FUNC_ADD");
    s.parse("BlendFuncSrc", blended ? "SRC_ALPHA" : "ONE");
    s.parse("BlendFuncDst", blended ? "ONE_MINUS_SRC_ALPHA" : "ZERO");
    return s;
}

// Turns the mirror's boolean into glEnable or glDisable of one capability, as a caller without a
// mirror would.
void enable(GLenum cap, bool on) {
    if (on)
        glEnable(cap);
    else
        glDisable(cap);
}

// The nine calls begin would make, sent unconditionally.
void sendDirectly(const GL_State& s) {
    // Every call sends all nine, changed or not; passState never parses a program, so both passes
    // send the same m_program.
    enable(GL_CULL_FACE, s.m_enableCulling);
    glCullFace(s.m_cullFace);
    enable(GL_DEPTH_TEST, s.m_enableDepthTest);
    glDepthMask(s.m_enableDepthMask);
    glDepthFunc(s.m_depthFunc);
    enable(GL_BLEND, s.m_enableBlending);
    glBlendEquation(s.m_blendEquation);
    glBlendFunc(s.m_blendFuncSrc, s.m_blendFuncDst);
    glUseProgram(s.m_program);
}

void AlternatingPassesThroughMirror(benchmark::State& state) {
    // sync runs once, before the timed loop, so its cost stays out of the row.
    GL_State::sync();
    GL_State passes[2] = {passState(false), passState(true)};
    for (auto _ : state) {
        // i & 1 gives 0, 1, 0, 1, ..., so each call switches pass and every item passState sets
        // changes from the call before.
        for (int i = 0; i < PASSES; ++i)
            passes[i & 1].begin(false);
        // glFinish waits until the queued calls have been carried out, so their execution counts
        // in the iteration and not only their issue.
        glFinish();
    }
}

void AlternatingPassesDirect(benchmark::State& state) {
    const GL_State passes[2] = {passState(false), passState(true)};
    for (auto _ : state) {
        for (int i = 0; i < PASSES; ++i)
            sendDirectly(passes[i & 1]);
        glFinish();
    }
}

void EqualPassesThroughMirror(benchmark::State& state) {
    GL_State::sync();
    GL_State pass = passState(true);
    for (auto _ : state) {
        // The same pass every time: after the first begin, each call asks for exactly the state
        // the previous call set.
        for (int i = 0; i < PASSES; ++i)
            pass.begin(false);
        glFinish();
    }
}

void EqualPassesDirect(benchmark::State& state) {
    const GL_State pass = passState(true);
    for (auto _ : state) {
        for (int i = 0; i < PASSES; ++i)
            sendDirectly(pass);
        glFinish();
    }
}

void UnchangedMatrixThroughMirror(benchmark::State& state) {
    GL1_State::sync();
    float m[16] = {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3, 0, 0, 0, 1};
    // Loaded once before timing, so each timed call loads a matrix equal to the one already
    // loaded.
    GL1_State::loadMatrixf(m);
    for (auto _ : state) {
        GL1_State::loadMatrixf(m);
        // ClobberMemory acts as a compiler memory barrier, so the loop body cannot be merged or
        // dropped between iterations.
        benchmark::ClobberMemory();
    }
}

void UnchangedMatrixDirect(benchmark::State& state) {
    const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    for (auto _ : state)
        glLoadMatrixf(m);
}

// The pass rows report milliseconds for a million calls each; the matrix rows time one call per
// iteration and keep the default nanoseconds.
BENCHMARK(AlternatingPassesThroughMirror)->Unit(benchmark::kMillisecond);
BENCHMARK(AlternatingPassesDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(EqualPassesThroughMirror)->Unit(benchmark::kMillisecond);
BENCHMARK(EqualPassesDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(UnchangedMatrixThroughMirror);
BENCHMARK(UnchangedMatrixDirect);

} // namespace
