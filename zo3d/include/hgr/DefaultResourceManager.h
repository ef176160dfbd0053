#ifndef HGR_DEFAULTRESOURCEMANAGER_H
#define HGR_DEFAULTRESOURCEMANAGER_H

#include <gr/Context.h>
#include <gr/CubeTexture.h>
#include <gr/Texture.h>
#include <hgr/ResourceManager.h>
#include <lang/Hashtable.h>
#include <lang/Ptr.h>
#include <lang/String.h>

namespace io {
class FileBundle;
class PathName;
} // namespace io

namespace hgr {

/**
 * A cache of textures and cube textures in front of one rendering context.
 * A texture that fails to load under the name asked for is looked for under
 * its base name (no folder, no suffix), where the index builders record the
 * file that really holds it.
 */
class DefaultResourceManager : public ResourceManager {
public:
    /** A value of the texture table: under a requested name or under a base name. */
    struct TextureResource {
        lang::Ptr<gr::Texture> texture; // null until loaded
        lang::String path;              // the file for a base name; empty while none is known
    };

    explicit DefaultResourceManager(gr::Context* context);
    ~DefaultResourceManager() override;

    /** Straight from the context: shaders are not cached. */
    gr::Shader* getShader(const lang::String& name, int flags) override;
    /**
     * The cached texture, else the file, else whatever the base name leads to.
     * @exception what the base name's load throws; the first load's failure is swallowed.
     */
    gr::Texture* getTexture(const lang::String& name) override;
    /** Cached under name; a failure leaves no texture, so the next call tries again. */
    gr::CubeTexture* getCubeTexture(const lang::String& name) override;
    /**
     * The first request for a base name loads the system and returns the
     * cached instance; later ones return a new copy of it, owned by the
     * caller. A failed load propagates and caches nothing.
     */
    ParticleSystem* getParticleSystem(const lang::String& name, const lang::String& texturePath,
                                      const lang::String& shaderPath) override;

    /** Replaces the last four characters of every texture file name; carries its own dot. Empty: no replacement. */
    void replaceTextureExtension(const lang::String& ext) { m_textureExtension = ext; }
    /** The file really loaded for name. */
    lang::String getTextureSystemFilename(const lang::String& name) const;

    /**
     * Records each line of listFile, joined to folder, as the file of its base
     * name; a later line replaces an earlier one.
     * @exception io::IOException when the list cannot be read or a path is too long;
     *            the entries made before stay.
     */
    void getTextureResources(const io::PathName& folder, const lang::String& listFile);
    /** Records every bundle entry that lies under the folder of path; the first of a base name stays. */
    void getTextureResourcesFromBundleIndex(const lang::String& path, io::FileBundle* bundle);
    /** Records every file of a known format below the pattern; the first of a base name stays. */
    void findTextureResources(const lang::String& pattern);

    /** True when name or its base name has an entry, also one a failed load left behind. */
    bool isTextureCached(const lang::String& name) const;
    /** Frees the textures that only the cache holds, keeping their entries; returns their bytes. */
    int releaseUnusedTextures();

    /** Installs manager library-wide, releasing the previous one; null uninstalls. */
    static void set(ResourceManager* manager);
    /** The installed manager, or a new one over context, installed first. */
    static ResourceManager* get(gr::Context* context);

private:
    lang::String m_textureExtension;
    lang::Ptr<gr::Context> m_context;
    lang::Hashtable<lang::String, TextureResource> m_textures;
    lang::Hashtable<lang::String, lang::Ptr<gr::CubeTexture>> m_cubeTextures;
    lang::Hashtable<lang::String, lang::Ptr<ParticleSystem>> m_particleSystems;

    /** The base name's entry gets path unless it has one; a second path is reported and dropped. */
    void recordFirst(const lang::String& path);

    DefaultResourceManager(const DefaultResourceManager&) = delete;
    DefaultResourceManager& operator=(const DefaultResourceManager&) = delete;
};

} // namespace hgr

#endif
