/*
 * Tests DefaultResourceManager against a fake context that records each texture, cube texture and
 * shader request. The tests cover the name-to-file mapping, texture caching, and the fallback that
 * loads an indexed file with the same base name when a name fails to load. They also cover
 * building that index from list files, bundles and folder searches, releasing textures only the
 * cache holds, and the order of teardown. The fixture gives each test a fresh context, manager and
 * temporary folder. fallbackFile shows which file the manager tried after the requested one
 * failed.
 */
#include "DebugCapture.h"
#include "FakeContext.h"
#include "../ImageTestUtil.h"
#include "../../../zo-core/tests/TempFolder.h"

#include <gr/GraphicsException.h>
#include <hgr/DefaultResourceManager.h>
#include <io/FileBundle.h>
#include <io/IOException.h>
#include <io/PathName.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hgr::DefaultResourceManager;
using imgtest::thrownMessage;
using Strings = std::vector<std::string>;

namespace {

class HgrResourceManager : public ::testing::Test {
protected:
    lang::Ptr<FakeContext> context = new FakeContext;
    lang::Ptr<DefaultResourceManager> manager = new DefaultResourceManager(context);
    TempFolder folder;

    /** Indexes the lines of a list file holding text, in the folder "tex". */
    void indexList(const std::string& text) {
        // Writes list.txt into the temporary folder and indexes its lines relative to the folder
        // "tex".
        manager->getTextureResources(io::PathName("tex"), folder.write("list.txt", text).c_str());
    }

    /** The ambiguity warnings among the captured debug lines. */
    static Strings warnings(const DebugCapture& capture) {
        // rfind from position 0 is a prefix test, so only lines that start with "Warning:" are
        // kept.
        Strings out;
        for (const std::string& line : capture.lines()) {
            if (line.rfind("Warning:", 0) == 0)
                out.push_back(line);
        }
        return out;
    }

    /** The file the manager loads for a name that cannot load itself, or the error. */
    std::string fallbackFile(const std::string& base) {
        // Uses a path under "missing/" with the ".zzz" extension and clears the request log. The
        // first request must be that name itself. The second request, if there is one, is the file
        // the fallback chose and is returned; otherwise the thrown message is returned.
        const std::string name = "missing/" + base + ".zzz";
        context->textureRequests.clear();
        std::string error = thrownMessage<io::IOException>([&] { manager->getTexture(name.c_str()); });
        EXPECT_EQ(name, context->textureRequests.front());
        return context->textureRequests.size() == 2 ? context->textureRequests[1] : error;
    }
};

// With ".ntx", "a/b/wood.tga" maps to "a/b/wood.ntx". An empty extension keeps the name, and so do
// "x.tg" and a name with no extension. "_hd.pvr" turns "a/wood.tga" into "a/wood_hd.pvr".
TEST_F(HgrResourceManager, FileNames) {
    const struct {
        const char* extension;
        const char* name;
        const char* file;
    } cases[] = {
        {".ntx", "a/b/wood.tga", "a/b/wood.ntx"},
        {"", "a/b/wood.tga", "a/b/wood.tga"},
        {".ntx", "x.tg", "x.tg"},
        {".ntx", "x.tga", "x.ntx"},
        {".ntx", "wood", "wood"},
        {"_hd.pvr", "a/wood.tga", "a/wood_hd.pvr"},
    };
    for (const auto& c : cases) {
        manager->replaceTextureExtension(c.extension);
        EXPECT_EQ(std::string(c.file), manager->getTextureSystemFilename(c.name).c_str()) << c.name;
    }
    manager->replaceTextureExtension(".ntx");
    context->textureFiles["a/b/wood.ntx"] = {64, 32, "A8R8G8B8"};
    // The mapped file is loaded once; the second call returns the cached texture without a new
    // request.
    lang::Ptr<gr::Texture> texture = manager->getTexture("a/b/wood.tga");
    EXPECT_EQ(Strings{"a/b/wood.ntx"}, context->textureRequests);
    EXPECT_EQ(texture.ptr(), manager->getTexture("a/b/wood.tga"));
    EXPECT_EQ(1u, context->textureRequests.size());
}

// levels/x/wood.tga fails, and the index maps base "wood" to tex/wood.png, which loads.
// other/wood.bmp then fails too but gets the same texture without loading tex/wood.png again,
// giving the four requests below.
TEST_F(HgrResourceManager, FallbackLoadsTheIndexedFileAndSharesIt) {
    context->textureFiles["tex/wood.png"] = {64, 32, "A8R8G8B8"};
    indexList("wood.png\n");
    gr::Texture* wood = manager->getTexture("levels/x/wood.tga");
    ASSERT_NE(nullptr, wood);
    EXPECT_EQ(64, wood->width());
    EXPECT_EQ(wood, manager->getTexture("other/wood.bmp"));
    // The name's own entry stays empty: its file is tried again.
    EXPECT_EQ(wood, manager->getTexture("levels/x/wood.tga"));
    EXPECT_EQ((Strings{"levels/x/wood.tga", "tex/wood.png", "other/wood.bmp", "levels/x/wood.tga"}),
              context->textureRequests);
}

// With no index entry, the name is tried twice and the open error is thrown. The failure still
// records base "stone", so any name with that base counts as cached, while "wood" does not.
TEST_F(HgrResourceManager, FallbackWithoutIndexEntryRetriesTheNameAndFails) {
    EXPECT_FALSE(manager->isTextureCached("levels/x/stone.tga"));
    EXPECT_EQ("Failed to open levels/x/stone.tga",
              thrownMessage<io::IOException>([&] { manager->getTexture("levels/x/stone.tga"); }));
    EXPECT_EQ((Strings{"levels/x/stone.tga", "levels/x/stone.tga"}), context->textureRequests);
    for (const char* name : {"levels/x/stone.tga", "stone", "elsewhere/stone.png"})
        EXPECT_TRUE(manager->isTextureCached(name)) << name;
    EXPECT_FALSE(manager->isTextureCached("levels/x/wood.tga"));
    // The recorded path serves other names with that base name.
    context->textureFiles["levels/x/stone.tga"] = {32, 32, "A8R8G8B8"};
    EXPECT_EQ("levels/x/stone.tga", fallbackFile("stone"));
}

// CRLF, LF and a missing final newline all index the same entries, and no empty name comes from a
// trailing line break. In the last case b resolves to tex/b.tga rather than sub/b.png, with no
// warning.
TEST_F(HgrResourceManager, ListFileLines) {
    const struct {
        const char* text;
        const char* a;
        const char* b;
    } cases[] = {
        {"a.png\r\nb.png\r\n", "tex/a.png", "tex/b.png"},
        {"a.png\nb.png\n", "tex/a.png", "tex/b.png"},
        {"a.png\nb.png", "tex/a.png", "tex/b.png"},
        {"a.png\r\nb.png", "tex/a.png", "tex/b.png"},
        {"a.png\nsub/b.png\nb.tga\n", "tex/a.png", "tex/b.tga"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh manager per case keeps one case's index out of the next.
        manager = new DefaultResourceManager(context);
        DebugCapture capture;
        indexList(c.text);
        EXPECT_EQ(c.a, fallbackFile("a"));
        EXPECT_EQ(c.b, fallbackFile("b"));
        EXPECT_FALSE(manager->isTextureCached(""));
        EXPECT_EQ(Strings{}, warnings(capture));
    }
}

// The 300-byte line throws, yet "a", indexed before it, stays; "b", after it, is never indexed.
TEST_F(HgrResourceManager, ListFileFailuresKeepEarlierEntries) {
    const std::string longLine(300, 'x');
    EXPECT_EQ("Too long path name: \"tex\" and \"" + longLine + ".png\"",
              thrownMessage<io::IOException>([&] { indexList("a.png\n" + longLine + ".png\nb.png\n"); }));
    EXPECT_TRUE(manager->isTextureCached("a"));
    EXPECT_FALSE(manager->isTextureCached("b"));
    // No name was made from the bytes past a 255-byte scratch line.
    EXPECT_FALSE(manager->isTextureCached(longLine.substr(255).c_str()));
    // A list file that does not exist throws the open error with its full path.
    const std::string missing = folder.path("none.txt");
    EXPECT_EQ("Failed to open " + missing, thrownMessage<io::IOException>([&] {
                  manager->getTextureResources(io::PathName("tex"), missing.c_str());
              }));
}

// Bundle keys are gathered in iteration order, because the first "wood" met is cached and the
// second ignored with a warning. Files anywhere under a data/tex folder are indexed, including
// x/data/tex/leaf.png, while other/stone.png is not.
TEST_F(HgrResourceManager, BundleIndexTakesTheFirstOfABaseNameAndWarns) {
    io::FileBundle bundle;
    for (const char* name : {"data/tex/wood.png", "data/tex/sub/wood.tga", "other/stone.png", "x/data/tex/leaf.png"})
        bundle.addFile(name, "data/bundle.dat", 0, 1);
    Strings woods;
    for (io::FileBundle::Iterator it = bundle.begin(); it != bundle.end(); ++it) {
        if (io::PathName(it.key()).basename() == "wood")
            woods.push_back(it.key().c_str());
    }
    ASSERT_EQ(2u, woods.size());
    DebugCapture capture;
    manager->getTextureResourcesFromBundleIndex("data/tex/index.txt", &bundle);
    EXPECT_EQ(Strings{"Warning: Ambiguous texture files? \"" + woods[0] + "\" (cached) and \"" + woods[1] +
                      "\" (ignored)\n"},
              warnings(capture));
    EXPECT_EQ(woods[0], fallbackFile("wood"));
    EXPECT_EQ("x/data/tex/leaf.png", fallbackFile("leaf"));
    EXPECT_FALSE(manager->isTextureCached("stone"));
    // A path without a folder matches nothing.
    manager->getTextureResourcesFromBundleIndex("index.txt", &bundle);
    EXPECT_FALSE(manager->isTextureCached("stone"));
}

// The search indexes png, tga, an upper-case WAV and bmp. It skips a text file, a folder named
// like a png and files inside it. a.png and a.bmp share a base name, so exactly one warning is
// logged.
TEST_F(HgrResourceManager, FileSearchTakesKnownFormatsOnly) {
    for (const char* name : {"tex/a.png", "tex/sub/b.tga", "tex/sub/deep/c.WAV", "tex/notes.txt", "tex/sub/a.bmp",
                             "tex/dir.png/inner.txt"})
        folder.write(name, "x");
    DebugCapture capture;
    manager->findTextureResources((folder.path() + "/tex/*").c_str());
    for (const char* base : {"a", "b", "c"})
        EXPECT_TRUE(manager->isTextureCached(base)) << base;
    for (const char* base : {"notes", "dir", "inner"})
        EXPECT_FALSE(manager->isTextureCached(base)) << base;
    const Strings found = warnings(capture);
    ASSERT_EQ(1u, found.size());
    // Which "a" is kept depends on the search order, so the kept path is read back and the other
    // one is expected as ignored.
    const std::string kept = fallbackFile("a");
    const std::string ignored = kept == folder.path("tex/a.png") ? folder.path("tex/sub/a.bmp") : folder.path("tex/a.png");
    EXPECT_EQ("Warning: Ambiguous texture files? \"" + kept + "\" (cached) and \"" + ignored + "\" (ignored)\n",
              found[0]);
}

// Release frees only textures held by nothing but the cache and returns their bytes: a at 64 * 32
// * 4 = 8192, c at 8 * 8 * 2 = 128, and the DXT1 texture adds 0. Held b survives with two
// references, the cache and held.
TEST_F(HgrResourceManager, ReleaseUnusedTexturesFreesWhatOnlyTheCacheHolds) {
    context->textureFiles = {{"t/a.png", {64, 32, "A8R8G8B8"}},
                             {"t/b.png", {16, 16, "A8R8G8B8"}},
                             {"t/c.png", {8, 8, "R5G6B5"}},
                             {"t/d.dds", {64, 64, "DXT1"}}};
    EXPECT_EQ(0, manager->releaseUnusedTextures());
    for (const char* name : {"t/a.png", "t/c.png", "t/d.dds"})
        manager->getTexture(name);
    lang::Ptr<gr::Texture> held = manager->getTexture("t/b.png");
    EXPECT_EQ(8192 + 128 + 0, manager->releaseUnusedTextures());
    EXPECT_EQ(0, manager->releaseUnusedTextures());
    EXPECT_EQ(2, held->references());
    EXPECT_TRUE(manager->isTextureCached("t/a.png"));
    // The released a is loaded again on request, while b still comes from the cache.
    context->textureRequests.clear();
    manager->getTexture("t/a.png");
    manager->getTexture("t/b.png");
    EXPECT_EQ(Strings{"t/a.png"}, context->textureRequests);
}

// A failed cube texture is not cached, so each call asks the context again; after one success it
// is cached, giving three requests in all.
TEST_F(HgrResourceManager, CubeTexturesAreCachedAndRetriedAfterFailure) {
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ("Cube textures not supported",
                  thrownMessage<gr::GraphicsException>([&] { manager->getCubeTexture("sky.dds"); }));
    }
    EXPECT_EQ((Strings{"sky.dds", "sky.dds"}), context->cubeTextureRequests);
    context->fakeCubeTextures = true;
    gr::CubeTexture* sky = manager->getCubeTexture("sky.dds");
    EXPECT_NE(nullptr, sky);
    EXPECT_EQ(sky, manager->getCubeTexture("sky.dds"));
    EXPECT_EQ(3u, context->cubeTextureRequests.size());
}

// Shaders are never cached: each call creates a new one through the context, and a missing file
// throws.
TEST_F(HgrResourceManager, ShadersComeFromTheContextEveryTime) {
    context->shaderFiles = {"fx/glow"};
    lang::Ptr<gr::Shader> first = manager->getShader("fx/glow", 0);
    lang::Ptr<gr::Shader> second = manager->getShader("fx/glow", 0);
    EXPECT_NE(first.ptr(), second.ptr());
    EXPECT_EQ("Failed to open fx/none", thrownMessage<io::IOException>([&] { manager->getShader("fx/none", 0); }));
    EXPECT_EQ((Strings{"fx/glow", "fx/glow", "fx/none"}), context->shaderRequests);
}

/** Adds a line to log when it dies; the name is copied, since it may come from a temporary. */
template <class Base>
class Logged : public Base {
public:
    // Forwards the remaining arguments to Base and logs the name when the object is destroyed.
    template <class... Args>
    Logged(Strings* log, const char* name, Args... args) : Base(args...), m_log(log), m_name(name) {}
    ~Logged() override { m_log->push_back(m_name); }

private:
    Strings* m_log;
    std::string m_name;
};

// Returns textures that log their requested name when they die. Its public log is separate from
// the private one in Logged and must be set after construction before any texture is created.
class LoggedContext : public Logged<FakeContext> {
public:
    using Logged<FakeContext>::Logged;
    gr::Texture* createTexture(const lang::String& name) override {
        return new Logged<FakeTexture>(log, name.c_str(), 1, 1, gr::SurfaceFormat::A8R8G8B8);
    }
    Strings* log = nullptr;
};

// Dropping the last reference to the manager destroys both textures and then the context, so the
// context's entry comes last of the three.
TEST_F(HgrResourceManager, DestructionReleasesTexturesBeforeTheContext) {
    Strings log;
    auto* logged = new LoggedContext(&log, "context");
    logged->log = &log;
    lang::Ptr<DefaultResourceManager> owner = new DefaultResourceManager(logged);
    owner->getTexture("a.png");
    owner->getTexture("b.png");
    owner = nullptr;
    ASSERT_EQ(3u, log.size());
    EXPECT_EQ("context", log.back());
}

} // namespace
