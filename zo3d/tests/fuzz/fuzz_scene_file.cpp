// libFuzzer target for scene files: bytes -> a scene on a "gl2" fake context
// whose resource manager hands out textures, shaders, cube textures and a
// small particle system for any name. io::IOException (and its
// io::DataCorruptedException) is the only failure that may escape; a loaded
// scene is copied, animated and measured.
#include "../../../zo-core/tests/TempFolder.h"
#include "FakeContext.h"
#include "MemoryResourceManager.h"
#include "ParticleTestUtil.h"

#include <hgr/Scene.h>
#include <io/IOException.h>

#include <cstdint>
#include <cstdio>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Each input is read from a file of the run's own folder, which goes at the run's end.
    static const TempFolder folder;
    static const std::string path = folder.path("input.hgr");
    static const lang::Ptr<particletest::Description> particles =
        particletest::describe(particletest::still());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();

    lang::Ptr<FakeContext> context = new FakeContext;
    context->fakeCubeTextures = true;
    MemoryResourceManager resources;
    resources.particleDescription = particles;
    try {
        lang::Ptr<hgr::Scene> scene = new hgr::Scene(context, path.c_str(), &resources, "", "", "");
        lang::Ptr<hgr::Node> copy = scene->clone();
        scene->applyAnimations(0.5f, 0.1f);
        math::float3 min, max;
        scene->getBoundBox(&min, &max);
        scene->removeLightsAndCameras();
    } catch (const io::IOException&) {
    }
    return 0;
}
