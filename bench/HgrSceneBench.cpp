// Loading a generated scene file of about 50 MB (vertex blocks and quantised
// animation keys) on the fake context, beside the least work the bytes need:
// reading the file with fread and copying its bytes with memcpy.

#include "FakeContext.h"
#include "MemoryResourceManager.h"
#include "SceneFileWriter.h"

#include <gr/ContextObject.h>
#include <hgr/Mesh.h>
#include <hgr/Scene.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int MESHES = 20;
// With four-byte floats, a vertex of position, normal and texture coordinate is 32 bytes. 65535
// vertices make 2,097,120 bytes per mesh, about 42 MB over 20 meshes, before the 2 million
// animation keys.
const int VERTICES = 65535;
const int KEYS = 100000;

/** The file, written once: MESHES meshes of VERTICES vertices, each animated with KEYS position keys. */
const std::string& sceneFile() {
    // A function-local static, so the file is written only on the first call in the process and
    // its path reused after.
    static const std::string path = [] {
        lang::Ptr<FakeContext> context = new FakeContext;
        scenefile::Content content;
        scenefile::Material material;
        material.name = "mat";
        material.file = "mesh-test";
        material.shader = new FakeShader("mat");
        content.materials.push_back(material);
        gr::VertexFormat format;
        format.addPosition(gr::VertexFormat::V3_32)
            .addNormal(gr::VertexFormat::V3_32)
            .addTextureCoordinate(gr::VertexFormat::V2_32);
        for (int m = 0; m < MESHES; ++m) {
            lang::Ptr<gr::Primitive> primitive = context->createPrimitive(gr::Primitive::PRIM_POINTS, format,
                                                                          VERTICES, 0, gr::Context::UsageFlags(2));
            {
                // The write lock is confined to this block, so it is released before the primitive
                // gets its shader.
                gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
                std::vector<math::float4> values(VERTICES);
                for (int i = 0; i < VERTICES; ++i)
                    values[i] = math::float4(float(i % 256), float(i / 256), float(m), 1);
                primitive->setVertexPositions(0, values.data(), VERTICES);
                primitive->setVertexNormals(0, values.data(), VERTICES);
                primitive->setVertexTextureCoordinates(0, 0, values.data(), VERTICES);
            }
            primitive->setShader(material.shader);
            content.primitives.push_back(primitive);
            lang::Ptr<hgr::Mesh> mesh = new hgr::Mesh;
            mesh->setName(("mesh" + std::to_string(m)).c_str());
            mesh->addPrimitive(primitive);
            content.roots.push_back(mesh.ptr());
            lang::Ptr<hgr::TransformAnimation::Float3Anim> positions = new hgr::TransformAnimation::Float3Anim;
            for (int k = 0; k < KEYS; ++k)
                positions->keys.add(math::float4(float(k), float(m), 0, 0));
            content.animations.push_back(
                {mesh->name().c_str(), new hgr::TransformAnimation(hgr::TransformAnimation::REPEAT, positions,
                                                                   nullptr, nullptr, 30, 30, 30, KEYS / 30.f)});
        }
        const std::string bytes = scenefile::write(content);
        // The process id in the name keeps concurrent runs from sharing one file.
        const std::string file = "/tmp/HgrSceneBench-" + std::to_string(getpid()) + ".hgr";
        FILE* out = std::fopen(file.c_str(), "wb");
        // The short-circuit order means any failed open, short write or failed close aborts before
        // a path is returned.
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0)
            std::abort();
        return file;
    }();
    return path;
}

std::vector<char> fileBytes() {
    std::vector<char> bytes;
    FILE* in = std::fopen(sceneFile().c_str(), "rb");
    std::fseek(in, 0, SEEK_END);
    // The size comes from seeking to the end, and the buffer is sized to it before reading from
    // the start.
    bytes.resize(size_t(std::ftell(in)));
    std::fseek(in, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size())
        std::abort();
    std::fclose(in);
    return bytes;
}

void loadScene(benchmark::State& state) {
    // The file size is read once, outside the timing, for the bytes-per-second figure.
    const int64_t size = int64_t(fileBytes().size());
    for (auto _ : state) {
        // A new context and resource manager each pass, so no load benefits from an earlier one.
        lang::Ptr<FakeContext> context = new FakeContext;
        MemoryResourceManager resources;
        lang::Ptr<hgr::Scene> scene = new hgr::Scene(context, sceneFile().c_str(), &resources, "", "", "");
        // Touching the first child keeps the loaded scene observable.
        benchmark::DoNotOptimize(scene->firstChild());
    }
    state.SetBytesProcessed(state.iterations() * size);
}

void freadFile(benchmark::State& state) {
    std::vector<char> bytes = fileBytes();
    for (auto _ : state) {
        // Opening and closing are timed along with the read, like the scene load that opens the
        // file itself.
        FILE* in = std::fopen(sceneFile().c_str(), "rb");
        const size_t read = std::fread(bytes.data(), 1, bytes.size(), in);
        std::fclose(in);
        benchmark::DoNotOptimize(read);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

void memcpyBytes(benchmark::State& state) {
    const std::vector<char> bytes = fileBytes();
    std::vector<char> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        // This makes the copy count as observed, so it is not elided.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.size()));
}

} // namespace

BENCHMARK(loadScene)->Unit(benchmark::kMillisecond);
BENCHMARK(freadFile)->Unit(benchmark::kMillisecond);
BENCHMARK(memcpyBytes)->Unit(benchmark::kMillisecond);

// A custom main, so the temporary scene file is removed after the benchmarks run.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::remove(sceneFile().c_str());
    return 0;
}
