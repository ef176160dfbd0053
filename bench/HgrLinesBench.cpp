// Line sets and meshes drawing on the fake context, beside the least work
// the same draws need: the vertex bytes written by a plain loop, the shader
// parameters set directly.

#include "FakeContext.h"
#include "StubShader.h"

#include <gr/DIPrimitive.h>
#include <hgr/Camera.h>
#include <hgr/Lines.h>
#include <hgr/Mesh.h>
#include <hgr/PipeSetup.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const int SEGMENTS = 10000;
const int PRIMITIVES = 100;

/** A shader with one pass that counts the parameters it is given. */
class CountingShader : public StubShader {
public:
    // Counts every setter call across all timed iterations; callers divide by the iteration count.
    long long parameters = 0;

    // Both the enum and the name overloads of each setter count, so named parameters are included.
    void setMatrix(ParamType, const math::float4x4&) override { ++parameters; }
    void setMatrix(const char*, const math::float4x4&) override { ++parameters; }
    void setVector(ParamType, const math::float4&) override { ++parameters; }
    void setVector(const char*, const math::float4&) override { ++parameters; }
    void setFloat(ParamType, float) override { ++parameters; }
    // Reports a single pass.
    int begin() override { return 1; }
};

/** Storage that draws nothing, with its shader. */
class SilentPrimitive : public gr::DIPrimitive {
public:
    // Gives each primitive a position-only vertex format and no other data.
    explicit SilentPrimitive(gr::Shader* shader) : m_shader(shader) {
        gr::VertexFormat format;
        format.addPosition(gr::VertexFormat::V3_32);
        setFormat(format, 3, 0);
    }
    void setShader(gr::Shader* shader) override { m_shader = shader; }
    gr::Shader* shader() const override { return m_shader; }
    // Drawing costs nothing, so a mesh render measures only the shader setup around each
    // primitive.
    void render() override {}
    PrimType type() const override { return PRIM_TRIANGLES; }

private:
    // Several primitives may share one shader through this reference.
    lang::Ptr<gr::Shader> m_shader;
};

/** A camera and one visual in a tree, cached as a camera render would. */
struct Scene {
    lang::Ptr<FakeContext> context = new FakeContext;
    lang::Ptr<hgr::Node> root = new hgr::Node;
    hgr::Camera* camera = new hgr::Camera;

    Scene() { camera->linkTo(root); }

    // Gathers every node under the root and caches their transforms on the camera, so that a
    // visual's render can be called directly without a camera render.
    void cache() {
        lang::Array<hgr::Node*> nodes;
        hgr::PipeSetup::getNodes(root, nodes);
        camera->cacheTransforms(context, nodes);
    }
};

// 10,000 segments, each from (i, 0, 1) to (0, i, 1), all with one colour.
void LinesRender(benchmark::State& state) {
    Scene scene;
    auto* lines = new hgr::Lines(scene.context, "lines-alpha");
    lines->linkTo(scene.root);
    for (int i = 0; i < SEGMENTS; ++i)
        lines->addLine(math::float3(float(i), 0, 1), math::float3(0, float(i), 1), math::float4(1, 0.5f, 0, 1));
    // back() is the newest shader held by the fake context, so this step must follow the
    // construction of the Lines.
    scene.context->shaders.back()->passes = 0; // everything but the draw itself
    // Caching after the lines are linked includes them among the nodes whose transforms the camera
    // holds.
    scene.cache();
    for (auto _ : state)
        lines->render(scene.context, scene.camera, 0);
    state.SetItemsProcessed(state.iterations() * SEGMENTS);
}
BENCHMARK(LinesRender)->Unit(benchmark::kMicrosecond);

void LinesPlainLoopPeer(benchmark::State& state) {
    struct Segment {
        // Each end has a position of three floats and a colour of four, matching the arguments
        // given to addLine above.
        float start[3], end[3], startColor[4], endColor[4];
    };
    std::vector<Segment> segments;
    for (int i = 0; i < SEGMENTS; ++i)
        segments.push_back({{float(i), 0, 1}, {0, float(i), 1}, {1, 0.5f, 0, 1}, {1, 0.5f, 0, 1}});
    // 12 bytes of position per end, two ends per segment: 240,000 bytes for 10,000 segments.
    std::vector<unsigned char> positions(size_t(SEGMENTS) * 2 * 12);
    // 4 colour bytes per end: 80,000 bytes.
    std::vector<unsigned char> colors(size_t(SEGMENTS) * 2 * 4);
    for (auto _ : state) {
        for (size_t i = 0; i < segments.size(); ++i) {
            const Segment& s = segments[i];
            // With four-byte floats, segment i writes its two positions at bytes 24*i and 24*i +
            // 12.
            std::memcpy(&positions[i * 24], s.start, 12);
            std::memcpy(&positions[i * 24 + 12], s.end, 12);
            const float* ends[2] = {s.startColor, s.endColor};
            for (int e = 0; e < 2; ++e) {
                unsigned char* c = &colors[i * 8 + size_t(e) * 4];
                // Bytes are stored in the order channel 2, 1, 0, 3, each scaled by 255 and
                // truncated. The colour (1, 0.5, 0, 1) becomes 0, 127, 255, 255.
                c[0] = uint8_t(ends[e][2] * 255);
                c[1] = uint8_t(ends[e][1] * 255);
                c[2] = uint8_t(ends[e][0] * 255);
                c[3] = uint8_t(ends[e][3] * 255);
            }
        }
        // This keeps both buffers observable, so the writes are not dropped.
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(colors.data());
    }
    state.SetItemsProcessed(state.iterations() * SEGMENTS);
}
BENCHMARK(LinesPlainLoopPeer)->Unit(benchmark::kMicrosecond);

void MeshRender(benchmark::State& state) {
    Scene scene;
    lang::Ptr<CountingShader> shader = new CountingShader;
    auto* mesh = new hgr::Mesh;
    mesh->linkTo(scene.root);
    for (int i = 0; i < PRIMITIVES; ++i)
        mesh->addPrimitive(new SilentPrimitive(shader));
    auto* light = new hgr::Light;
    light->linkTo(scene.root);
    // One light gives the mesh light parameters to set.
    mesh->addLight(light);
    scene.cache();
    for (auto _ : state)
        mesh->render(scene.context, scene.camera, 0);
    // Average setter calls per timed mesh render, summed over all primitives.
    state.counters["parameters"] = double(shader->parameters) / double(state.iterations());
}
BENCHMARK(MeshRender)->Unit(benchmark::kMicrosecond);

// Hand-writes one set of setter calls per primitive: ten parameters each, so a pass of 100
// primitives should report about 1000 in the counter.
void MeshSettersPeer(benchmark::State& state) {
    Scene scene;
    lang::Ptr<CountingShader> shader = new CountingShader;
    std::vector<lang::Ptr<SilentPrimitive>> primitives;
    for (int i = 0; i < PRIMITIVES; ++i)
        primitives.push_back(new SilentPrimitive(shader));
    // Caches the camera's transforms, from which viewProjectionTransform is read.
    scene.cache();
    const math::float3x4 world(1);
    const math::float4 light(1, 2, 3, 1);
    const math::float4 color(1, 1, 1, 1);
    for (auto _ : state) {
        // Computed once per pass and reused by every primitive, since all share the identity world
        // transform.
        const math::float4x4 total = scene.camera->viewProjectionTransform() * world;
        for (SilentPrimitive* primitive : primitives) {
            gr::Shader* s = primitive->shader();
            s->begin();
            s->setVector(gr::Shader::CAMERAP, math::float4(0, 0, 0, 1));
            s->setMatrix(gr::Shader::TOTALTM, total);
            s->setMatrix(gr::Shader::VIEWTMINV, math::float4x4(world));
            s->setMatrix(gr::Shader::VIEWPROJTM, scene.camera->viewProjectionTransform());
            s->setVector(gr::Shader::LIGHTP0, light);
            s->setVector(gr::Shader::LIGHTC0, color);
            // This is the only setter that takes a value from the primitive.
            s->setVector("SCALEBIAS", primitive->vertexPositionScaleBias());
            s->setMatrix(gr::Shader::WORLDTM, math::float4x4(world));
            s->setMatrix(gr::Shader::VIEWTM, math::float4x4(world));
            s->setFloat(gr::Shader::TIME, 0);
            // A single pass, matching the one pass that begin reports.
            s->beginPass(0);
            primitive->render();
            s->endPass();
            s->end();
        }
    }
    state.counters["parameters"] = double(shader->parameters) / double(state.iterations());
}
BENCHMARK(MeshSettersPeer)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
