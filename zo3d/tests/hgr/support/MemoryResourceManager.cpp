/*
 * Serves a scene loader's resource requests from memory. Textures and cube textures are looked up
 * by name in the maps a test can fill, and are made on the first miss, so later requests for that
 * name return the same object. Each shader request builds a new FakeShader, kept alive in shaders.
 * Texture, shader and particle requests are logged before anything else happens.
 */
#include "MemoryResourceManager.h"

#include <hgr/ParticleSystem.h>
#include <lang/Exception.h>

// The flags argument is ignored. Keeping the shader in shaders keeps the returned raw pointer
// valid.
gr::Shader* MemoryResourceManager::getShader(const lang::String& name, int) {
    shaderRequests.push_back(name.c_str());
    shaders.push_back(new FakeShader(name));
    return shaders.back();
}

gr::Texture* MemoryResourceManager::getTexture(const lang::String& name) {
    textureRequests.push_back(name.c_str());
    // operator[] inserts an empty entry for an unknown name, so the null check below decides
    // whether a 1 x 1 texture is made; a texture the test stored under the name is returned as it
    // is.
    lang::Ptr<gr::Texture>& texture = textures[name.c_str()];
    if (!texture) {
        texture = new FakeTexture(1, 1, gr::SurfaceFormat::A8R8G8B8);
        texture->setName(name);
    }
    return texture;
}

gr::CubeTexture* MemoryResourceManager::getCubeTexture(const lang::String& name) {
    lang::Ptr<gr::CubeTexture>& texture = cubeTextures[name.c_str()];
    if (!texture)
        texture = new StubCubeTexture();
    return texture;
}

hgr::ParticleSystem* MemoryResourceManager::getParticleSystem(const lang::String& name,
                                                               const lang::String& texturePath,
                                                               const lang::String& shaderPath) {
    // Logged before the description check, so refused requests also appear in particleRequests.
    particleRequests.push_back(std::string(name.c_str()) + "|" + texturePath.c_str() + "|" + shaderPath.c_str());
    if (particleDescription) {
        auto* system = new hgr::ParticleSystem(particleDescription);
        system->setName(name);
        return system;
    }
    throw lang::Exception(lang::Format("Particle systems are not available: {0}", name));
}
