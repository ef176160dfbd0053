#ifndef ZO_TESTS_HGR_MEMORYRESOURCEMANAGER_H
#define ZO_TESTS_HGR_MEMORYRESOURCEMANAGER_H

#include "FakeContext.h"

#include <hgr/ParticleSystemDescription.h>
#include <hgr/ResourceManager.h>
#include <lang/Ptr.h>

#include <map>
#include <string>
#include <vector>

/**
 * A resource manager that never touches the disk, for loaders and fuzzers:
 * a texture or cube texture is made on first request (1 x 1 "A8R8G8B8"
 * unless the test put its own under the name) and cached by name; every
 * shader request gives a new FakeShader. Requests are recorded.
 */
class MemoryResourceManager : public hgr::ResourceManager {
public:
    std::map<std::string, lang::Ptr<gr::Texture>> textures;
    std::map<std::string, lang::Ptr<gr::CubeTexture>> cubeTextures;
    std::vector<std::string> textureRequests;
    std::vector<std::string> shaderRequests;
    /** Every shader handed out, in order. */
    std::vector<lang::Ptr<FakeShader>> shaders;
    // Every particle system asked for shares this description; none set refuses them.
    lang::Ptr<hgr::ParticleSystem::Description> particleDescription;
    // "name|texturePath|shaderPath" of each particle system asked for.
    std::vector<std::string> particleRequests;

    gr::Shader* getShader(const lang::String& name, int flags) override;
    gr::Texture* getTexture(const lang::String& name) override;
    gr::CubeTexture* getCubeTexture(const lang::String& name) override;
    /** @exception lang::Exception "Particle systems are not available: {0}": this manager reads no files. */
    hgr::ParticleSystem* getParticleSystem(const lang::String& name, const lang::String& texturePath,
                                           const lang::String& shaderPath) override;
};

#endif
