/*
 * Caches textures, cube textures and particle systems by name for one graphics context, creating
 * each through the context on first request. Texture entries are keyed by the requested name and,
 * failing that, by base name. A base-name entry's path can be filled in beforehand by
 * getTextureResources, getTextureResourcesFromBundleIndex or findTextureResources, so a texture
 * requested under one folder can load from wherever a file with that base name was registered.
 * releaseUnusedTextures drops textures that only the table still references, and keeps their paths
 * for later reloads. The static get and set hold one process-wide manager in Globals.
 */
#include <hgr/DefaultResourceManager.h>

#include <gr/SurfaceFormat.h>
#include <hgr/Globals.h>
#include <hgr/ParticleSystem.h>
#include <io/FileBundle.h>
#include <io/FileFormat.h>
#include <io/FileInputStream.h>
#include <io/FindFile.h>
#include <io/PathName.h>
#include <lang/Debug.h>

#include <vector>

namespace hgr {

namespace {

// Drops the folder part, so paths in different folders that end in the same file name share one
// key.
lang::String basenameOf(const lang::String& path) {
    return io::PathName(path).basename();
}

} // namespace

DefaultResourceManager::DefaultResourceManager(gr::Context* context) : m_context(context) {}

DefaultResourceManager::~DefaultResourceManager() {
    // The textures go before the context that made them.
    m_textures.clear();
}

gr::Shader* DefaultResourceManager::getShader(const lang::String& name, int flags) {
    return m_context->createShader(name, flags);
}

// Replaces the last four characters of the name with m_textureExtension: with ".dds" set,
// "rock.tga" becomes "rock.dds". If no extension is set, or the name has four characters or fewer,
// the name is used as given.
lang::String DefaultResourceManager::getTextureSystemFilename(const lang::String& name) const {
    if (m_textureExtension.length() == 0 || name.length() <= 4)
        return name;
    lang::String file;
    file.assign(name, 0, unsigned(name.length() - 4));
    return file + m_textureExtension;
}

// Tries the full name first, then the base-name entry. A failure from the first createTexture is
// swallowed; a failure from the second, which uses the registered path if there is one, reaches
// the caller.
gr::Texture* DefaultResourceManager::getTexture(const lang::String& name) {
    if (gr::Texture* cached = m_textures[name].texture)
        return cached;
    try {
        lang::Ptr<gr::Texture> texture = m_context->createTexture(getTextureSystemFilename(name));
        // Looked up again: the table may have grown while the context worked.
        return m_textures[name].texture = texture;
    } catch (...) {
        // Any failure: the file may lie elsewhere under the same base name.
    }
    lang::String base = basenameOf(name);
    TextureResource& shared = m_textures[base];
    if (shared.texture)
        return shared.texture;
    // With no registered path, loading falls back to the requested name itself.
    if (shared.path.length() == 0)
        shared.path = name;
    lang::Ptr<gr::Texture> texture = m_context->createTexture(getTextureSystemFilename(shared.path));
    return m_textures[base].texture = texture;
}

gr::CubeTexture* DefaultResourceManager::getCubeTexture(const lang::String& name) {
    if (gr::CubeTexture* cached = m_cubeTextures[name])
        return cached;
    lang::Ptr<gr::CubeTexture> texture = m_context->createCubeTexture(name);
    return m_cubeTextures[name] = texture;
}

ParticleSystem* DefaultResourceManager::getParticleSystem(const lang::String& name, const lang::String& texturePath,
                                                          const lang::String& shaderPath) {
    // fx/fire.prs and other/fire.prs share one entry.
    const lang::String key = basenameOf(name);
    // A hit returns a new copy of the cached system. A miss returns the freshly loaded instance,
    // which also stays in the cache.
    if (ParticleSystem* cached = m_particleSystems.get(key))
        return new ParticleSystem(*cached);
    lang::Ptr<ParticleSystem> loaded = new ParticleSystem(m_context, name, this, texturePath, shaderPath);
    m_particleSystems.put(key, loaded);
    return loaded;
}

// Reads a list of texture paths, one per line and relative to folder, and records each under its
// base name. Unlike recordFirst, a later line with the same base name replaces the earlier path.
void DefaultResourceManager::getTextureResources(const io::PathName& folder, const lang::String& listFile) {
    std::vector<char> text;
    {
        io::FileInputStream in(listFile);
        text.resize(size_t(in.available()));
        // Shrinks the buffer to the bytes actually read, in case fewer arrive than available()
        // reported.
        text.resize(size_t(in.read(text.data(), int(text.size()))));
    }
    const lang::String folderText = folder.toString();
    lang::String line;
    auto record = [&] {
        // A line is taken whole, however long: PathName refuses what is too long.
        if (line.length() > 0) {
            io::PathName path(folderText, line);
            m_textures[path.basename()].path = path.toString();
        }
        line = "";
    };
    for (char c : text) {
        // Carriage returns are dropped, so CRLF lists give the same lines as LF lists.
        if (c == '\r')
            continue;
        if (c == '\n')
            record();
        else
            line.append(1, c);
    }
    // Flushes a last line that has no trailing newline.
    record();
}

// The first registration of a base name wins and later ones only print a warning, so the order of
// registration decides which file is used.
void DefaultResourceManager::recordFirst(const lang::String& path) {
    TextureResource& entry = m_textures[basenameOf(path)];
    if (entry.path.length() == 0)
        entry.path = path;
    else
        lang::Debug::printf("Warning: Ambiguous texture files? \"%s\" (cached) and \"%s\" (ignored)\n",
                            entry.path.c_str(), path.c_str());
}

void DefaultResourceManager::getTextureResourcesFromBundleIndex(const lang::String& path, io::FileBundle* bundle) {
    const lang::String folder = io::PathName(path).parent().toString();
    // A path with no parent folder registers nothing.
    if (folder.length() == 0)
        return;
    for (io::FileBundle::Iterator it = bundle->begin(); it != bundle->end(); ++it) {
        lang::String name = io::PathName(it.key()).toString();
        // This is a substring match: any bundle entry whose path contains the folder text
        // anywhere, including in subfolders, is registered.
        if (name.indexOf(folder) >= 0)
            recordFirst(name);
    }
}

void DefaultResourceManager::findTextureResources(const lang::String& pattern) {
    // The search also lists the folders that match.
    for (io::FindFile find(pattern, 3); find.more(); find.next()) {
        const io::FindFile::Data& data = find.data();
        // Registers only files whose name gives a known file format; folders and other files are
        // skipped.
        if ((data.attributes & io::FindFile::ATTRIB_FILE) &&
            io::guessFileFormat(data.path.filename()) != io::FILEFORMAT_UNKNOWN)
            recordFirst(data.path.toString());
    }
}

// True if either the full name or its base name has an entry, even one whose texture was never
// loaded or has been released.
bool DefaultResourceManager::isTextureCached(const lang::String& name) const {
    return m_textures.containsKey(name) || m_textures.containsKey(basenameOf(name));
}

// Returns an estimate of the freed bytes as bits per pixel divided by 8, times width, times
// height: a 32-bit 256 by 256 texture counts 4 * 65536 = 262144. The paths stay, so getTexture can
// load the texture again.
int DefaultResourceManager::releaseUnusedTextures() {
    int bytes = 0;
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        lang::Ptr<gr::Texture>& texture = it.value().texture;
        // The Ptr in the table is the only reference.
        if (!texture || texture->references() != 1)
            continue;
        bytes += texture->format().bitsPerPixel() / 8 * texture->width() * texture->height();
        texture = nullptr;
    }
    return bytes;
}

void DefaultResourceManager::set(ResourceManager* manager) {
    Globals::get()->m_resourceManager = manager;
}

// The context is used only when the first manager is created; later calls return the existing
// manager and ignore the argument.
ResourceManager* DefaultResourceManager::get(gr::Context* context) {
    Globals* globals = Globals::get();
    if (!globals->m_resourceManager)
        globals->m_resourceManager = new DefaultResourceManager(context);
    return globals->m_resourceManager;
}

} // namespace hgr
