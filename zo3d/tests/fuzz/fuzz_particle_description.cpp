// libFuzzer target for particle descriptions: bytes -> read and check. An
// accepted description with plain names must come back the same through
// write, and one of bounded size must run and render on the three drawing
// paths. io::IOException is the only failure that may escape.
#include "FakeContext.h"
#include "ParticleTestUtil.h"

#include <hgr/Camera.h>
#include <hgr/ParticleSystem.h>
#include <hgr/ParticleSystemDescription.h>
#include <io/IOException.h>

#include <cstdint>
#include <cstdlib>
#include <string>

using hgr::ParticleSystem;
using particletest::Description;
using particletest::TextStream;

namespace {

/** The first rule check() refuses, or empty when it accepts. */
std::string refusal(const Description& d) {
    try {
        d.check("fuzz.prs");
    } catch (const io::IOException& e) {
        const std::string message = e.getMessage().format().c_str();
        return message.empty() ? "refused" : message;
    }
    return std::string();
}

/** A name write() can put on a value line and read() takes back whole. */
bool plain(const lang::String& name) {
    const std::string s = name.c_str();
    return !s.empty() && s.find(';') == std::string::npos && s.find("--") == std::string::npos;
}

void roundTrip(const Description& d, const std::string& verdict) {
    lang::Ptr<Description> again = new Description;
    TextStream in(particletest::written(d));
    again->read(&in);
    if (refusal(*again) != verdict)
        std::abort();
    if (!particletest::difference(d, *again).empty())
        std::abort();
}

void run(Description* d) {
    d->m_texture = new FakeTexture(16, 16, gr::SurfaceFormat::A8R8G8B8);
    d->m_shader = new FakeShader;
    for (auto platform : {gr::Context::PLATFORM_DX, gr::Context::PLATFORM_N3D, gr::Context::PLATFORM_GLES2}) {
        lang::Ptr<FakeContext> context = new FakeContext;
        context->platformType = platform;
        lang::Ptr<hgr::Camera> camera = new hgr::Camera;
        lang::Ptr<ParticleSystem> system = new ParticleSystem(d);
        for (int i = 0; i < 20; ++i)
            system->update(0.1f);
        lang::Array<hgr::Node*> nodes;
        nodes.add(system);
        camera->cacheTransforms(context, nodes);
        system->render(context, camera, 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lang::Ptr<Description> d = new Description;
    try {
        TextStream in(std::string(reinterpret_cast<const char*>(data), size), "fuzz.prs");
        d->read(&in);
    } catch (const io::IOException&) {
        return 0;
    }
    const std::string verdict = refusal(*d);
    if (plain(d->textureName) && plain(d->shaderName))
        roundTrip(*d, verdict);
    if (verdict.empty() && (long long)d->systemMaxEmissions * d->emissionMaxParticles <= 10922)
        run(d);
    return 0;
}
