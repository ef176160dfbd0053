#ifndef HGR_RESOURCEMANAGER_H
#define HGR_RESOURCEMANAGER_H

#include <lang/Object.h>
#include <lang/String.h>

namespace gr {
class CubeTexture;
class Shader;
class Texture;
} // namespace gr

namespace hgr {

class ParticleSystem;

/**
 * Where the scene graph gets its shaders, textures, cube textures and
 * particle systems: it never creates them itself. Results are plain
 * pointers to counted objects; a caller that keeps one holds it in a
 * lang::Ptr.
 */
class ResourceManager : public lang::Object {
public:
    virtual gr::Shader* getShader(const lang::String& name, int flags) = 0;
    virtual gr::Texture* getTexture(const lang::String& name) = 0;
    virtual gr::CubeTexture* getCubeTexture(const lang::String& name) = 0;
    /** texturePath and shaderPath are where the description's textures and shaders are looked for. */
    virtual ParticleSystem* getParticleSystem(const lang::String& name, const lang::String& texturePath,
                                              const lang::String& shaderPath) = 0;
};

} // namespace hgr

#endif
