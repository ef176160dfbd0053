// Exact OpenGL call lists of the textures of both back ends, on the recording fake.

#include "BackEndTestUtil.h"
#include "StubBackEndContext.h"

using namespace betest;

namespace {

typedef gr::SurfaceFormat SF;

/** Notes how many calls the fake had recorded when each texture asked to be removed. */
class RecordingContext : public StubBackEndContext {
public:
    std::vector<size_t> callsAtRemoval;
    // The count is taken after the base class has recorded the removal. DestructionAndRelease
    // expects 0, which shows that removal comes before glDeleteTextures.
    void removeTexture(gr::Texture* texture) override {
        StubBackEndContext::removeTexture(texture);
        callsAtRemoval.push_back(glfake::calls().size());
    }
};

template <class B> class TextureCalls : public ::testing::Test {
protected:
    void SetUp() override { startDriver(); }
    typedef typename B::Texture Texture;
    // Builds a texture of back end B on this fixture's context. The raw new is handed to a
    // lang::Ptr, so the texture is released when the last Ptr to it goes.
    lang::Ptr<Texture> make(int w, int h, int mipLevels, SF::SurfaceFormatType format, int usage = 0) {
        return new Texture(&context, w, h, mipLevels, SF(format), nullptr, usage);
    }
    // The context is shared by every texture a test makes, so its removal records add up across
    // them.
    RecordingContext context;
};
TYPED_TEST_SUITE(TextureCalls, BackEnds, BackEndNames);

/** The calls that define a texture's levels, the way allocate makes them. */
Lines levelDefinitions(GLuint name, int w, int h, int levels, GLint minFilter, GLenum format, GLenum type) {
    // Each level halves both sides and is clamped at 1. For 256x64 with 9 levels, level 7 is 2x1
    // and level 8 is 1x1.
    Lines l = {line("glGenTextures(1)"), line("glBindTexture(0xde1, %u)", name),
               line("glTexParameteri(0xde1, 0x2801, 0x%x)", minFilter),
               line("glTexParameteri(0xde1, 0x2800, 0x2601)")};
    for (int level = 0; level < levels; ++level)
        l.push_back(line("glTexImage2D(0xde1, %d, 0x%x, %d, %d, 0, 0x%x, 0x%x, (nil))", level, format,
                         std::max(w >> level, 1), std::max(h >> level, 1), format, type));
    return l;
}

} // namespace

TYPED_TEST(TextureCalls, FiltersFollowTheMipChain) {
    const struct {
        int mipLevels;
        GLint minFilter;
    } cases[] = {{8, GL_LINEAR_MIPMAP_NEAREST}, {0, GL_LINEAR}};
    for (const auto& c : cases) {
        // Restarting the driver clears the recording for each case, so the texture name is 1 both
        // times.
        startDriver();
        auto t = this->make(256, 64, c.mipLevels, SF::A8R8G8B8);
        // The leading glGetIntegerv is the same query that SizeLimit shows as the only call made
        // when a texture is refused for its size. mipLevels counts the levels after level 0, hence
        // c.mipLevels + 1 definitions.
        EXPECT_EQ(concat({{"glGetIntegerv(0xd33)"},
                          levelDefinitions(1, 256, 64, c.mipLevels + 1, c.minFilter, GL_RGBA, GL_UNSIGNED_BYTE),
                          {"glBindTexture(0xde1, 0)"}}),
                  glfake::calls())
            << c.mipLevels;
    }
}

TYPED_TEST(TextureCalls, SizeLimit) {
    glfake::Profile small;
    small.integers[GL_MAX_TEXTURE_SIZE] = 64;
    startDriver(small);
    // The width 65 is over the limit of 64. The message gives the maximum as a square, and the
    // refusal comes after the query but before any glGenTextures.
    EXPECT_EQ("Texture is too large: 65x2, maximum supported size: 64x64",
              thrownMessage([&] { this->make(65, 2, 0, SF::L8); }));
    EXPECT_EQ(Lines{"glGetIntegerv(0xd33)"}, glfake::calls());
    // 2x64 fits, because each side is checked against 64 on its own.
    EXPECT_EQ(NOTHING, thrownMessage([&] { this->make(2, 64, 0, SF::L8); }));
}

TYPED_TEST(TextureCalls, UploadsArePackedAndCompressedLevelsWhole) {
    auto t = this->make(4, 4, 0, SF::A8B8G8R8);
    auto dxt = this->make(16, 16, 0, SF::DXT5);
    std::vector<uint8_t> pixels(64 * 4);
    // Clearing the calls leaves only the two blt calls in the recording.
    glfake::clearCalls();
    // A padded pitch is not passed on: the rows must already be packed.
    t->blt(1, 2, pixels.data(), 64, 0, 2, 2, SF(SF::R5G6B5), nullptr, SF());
    // A compressed blt replaces the whole level at 0,0 whatever offset is given. For 16x16 DXT5,
    // (16/4)*(16/4) blocks of 16 bytes each make the 256 bytes passed.
    dxt->blt(8, 8, pixels.data(), 0, 0, 16, 16, SF(SF::DXT5), nullptr, SF());
    // The upload passes pixels.data() itself in the source's own format, so nothing is converted.
    // Each blt binds its texture, flushes and unbinds.
    EXPECT_EQ(Lines({"glBindTexture(0xde1, 1)", "glPixelStorei(0xcf5, 1)",
                     line("glTexSubImage2D(0xde1, 0, 1, 2, 2, 2, 0x1907, 0x8363, %p)", pixels.data()), "glFlush()",
                     "glBindTexture(0xde1, 0)", "glBindTexture(0xde1, 2)",
                     line("glCompressedTexImage2D(0xde1, 0, 0x83f3, 16, 16, 0, 256, %p)", pixels.data()),
                     "glFlush()", "glBindTexture(0xde1, 0)"}),
              glfake::calls());
}

TYPED_TEST(TextureCalls, CompressedFormatsTheDriverLacks) {
    const struct {
        SF::SurfaceFormatType format;
        bool s3tc, etc2, oesEtc1;
        const char* message;
        GLenum internal;
    } cases[] = {
        {SF::DXT1, true, true, false, NOTHING, 0x83F1},
        {SF::DXT3, false, true, false, "Compressed texture format DXT3 is not supported by the OpenGL driver", 0},
        {SF::ETC1_RGB_4BPP, true, true, false, NOTHING, 0x9274},
        {SF::ETC1_RGB_4BPP, true, false, true, NOTHING, 0x8D64},
        {SF::ETC1_RGB_4BPP, true, false, false,
         "Compressed texture format ETC1_RGB_4BPP is not supported by the OpenGL driver", 0},
        {SF::RGBA_PVRTC_GL_4BPP, true, true, false,
         "Compressed texture format RGBA_PVRTC_GL_4BPP is not supported by the OpenGL driver", 0},
    };
    for (const auto& c : cases) {
        glfake::Profile profile;
        profile.s3tc = c.s3tc;
        // The ETC2 path needs version43 or es3Compatibility, and both are set together here.
        // Without it, ETC1 falls back to oesEtc1 with a different internal format. With neither it
        // is refused, and PVRTC is refused in every profile here.
        profile.version43 = profile.es3Compatibility = c.etc2;
        profile.oesEtc1 = c.oesEtc1;
        startDriver(profile);
        // 8x8 is 4 blocks, and the 32 bytes expected for DXT1 and ETC1 come from 8 bytes per
        // block.
        std::vector<uint8_t> blocks(64);
        EXPECT_EQ(c.message, thrownMessage([&] {
            this->make(8, 8, 0, c.format)->blt(0, 0, blocks.data(), 0, 0, 8, 8, SF(c.format), nullptr, SF());
        })) << SF(c.format).toString();
        if (c.internal) {
            EXPECT_EQ(Lines({line("glCompressedTexImage2D(0xde1, 0, 0x%x, 8, 8, 0, 32, %p)", c.internal, blocks.data())}),
                      matching("glCompressedTexImage2D"));
        } else {
            // An empty recording shows that a refused format fails in the constructor, before even
            // the size query.
            EXPECT_EQ(Lines(), glfake::calls());
        }
    }
    // An ETC1 level whose side is 4 or more but no multiple of 4 is refused before anything happens.
    startDriver();
    EXPECT_EQ("Invalid surface size 6x6 for ETC1_RGB_4BPP",
              thrownMessage([&] { this->make(12, 12, 2, SF::ETC1_RGB_4BPP); }));
    EXPECT_EQ(Lines(), glfake::calls());
}

TYPED_TEST(TextureCalls, ShadowRecordsReplayInOrder) {
    auto t = this->make(4, 4, 0, SF::L8);
    const uint8_t first[16] = {1}, second[16] = {2};
    t->blt(0, 0, first, 4, 0, 4, 4, SF(SF::L8), nullptr, SF());
    // No record is kept while shadowing is off.
    EXPECT_EQ(0, t->shadowRecords().size());
    this->context.enableTextureShadowing(true);
    t->blt(0, 0, first, 4, 0, 4, 4, SF(SF::L8), nullptr, SF());
    t->blt(0, 0, second, 4, 0, 4, 4, SF(SF::L8), nullptr, SF());
    ASSERT_EQ(2, t->shadowRecords().size());
    EXPECT_EQ(1, t->shadowRecords()[0]->data[0]);
    EXPECT_EQ(2, t->shadowRecords()[1]->data[0]);
    // The record holds its own copy of the pixels, not the caller's pointer.
    EXPECT_NE(second, t->shadowRecords()[1]->data.begin());

    t->deallocate();
    glfake::clearCalls();
    // restore uploads the records again in the order they were made, from the records' own data.
    // The two records stay in place.
    t->restore();
    EXPECT_EQ(2, t->shadowRecords().size());
    const Lines& calls = glfake::calls();
    const Lines uploads = matching("glTexSubImage2D(");
    EXPECT_EQ(Lines({line("glTexSubImage2D(0xde1, 0, 0, 0, 4, 4, 0x1909, 0x1401, %p)", t->shadowRecords()[0]->data.begin()),
                     line("glTexSubImage2D(0xde1, 0, 0, 0, 4, 4, 0x1909, 0x1401, %p)", t->shadowRecords()[1]->data.begin())}),
              uploads);
    // The second recorded call creates a new name for the restored texture.
    EXPECT_EQ("glGenTextures(1)", calls[1]);
}

TYPED_TEST(TextureCalls, DestructionAndRelease) {
    auto t = this->make(2, 2, 0, SF::L8);
    glfake::clearCalls();
    t->deallocate();
    const Lines once = glfake::calls();
    glfake::clearCalls();
    // A second deallocate makes no calls.
    t->deallocate();
    EXPECT_EQ(Lines(), glfake::calls());
    EXPECT_EQ("glDeleteTextures(1)", once.back());

    auto u = this->make(2, 2, 0, SF::L8);
    gr::Texture* raw = u;
    glfake::clearCalls();
    // Dropping the last Ptr removes the texture from the context exactly once, before any GL call,
    // and glDeleteTextures comes last.
    u = nullptr;
    ASSERT_EQ(1u, this->context.removedTextures.size());
    EXPECT_EQ(raw, this->context.removedTextures[0]);
    EXPECT_EQ(0u, this->context.callsAtRemoval[0]);
    EXPECT_EQ("glDeleteTextures(1)", glfake::calls().back());
}

TEST(GLTextureCalls, ReleaseUnbindsEveryUnitTheMirrorShows) {
    startDriver();
    StubBackEndContext context;
    lang::Ptr<gr::GL_Texture> t = new gr::GL_Texture(&context, 2, 2, 0, SF(SF::L8), nullptr, 0);
    gr::GL_State::bindTexture(3, t->glTextureName());
    gr::GL_State::setActiveTexture(0);
    glfake::clearCalls();
    t->deallocate();
    // Release walks the units from the highest down to unit 0, which leaves unit 0 active as it
    // was set above. glBindTexture(0) is issued only on unit 3, where the mirror shows the name.
    EXPECT_EQ(Lines({"glGetIntegerv(0x8872)", "glActiveTexture(0x84c7)", "glActiveTexture(0x84c6)",
                     "glActiveTexture(0x84c5)", "glActiveTexture(0x84c4)", "glActiveTexture(0x84c3)",
                     "glBindTexture(0xde1, 0)", "glActiveTexture(0x84c2)", "glActiveTexture(0x84c1)",
                     "glActiveTexture(0x84c0)", "glDeleteTextures(1)"}),
              glfake::calls());
}

TEST(GL1TextureCalls, ANameDeletedOnAnotherUnitIsBoundAgain) {
    startDriver();
    StubBackEndContext context;
    lang::Ptr<gr::GL1_Texture> t = new gr::GL1_Texture(&context, 2, 2, 0, SF(SF::L8), nullptr, 0);
    const GLuint name = t->glTextureName();
    gr::GL1_State::bindTexture(1, name);
    gr::GL1_State::setActiveTexture(0);
    // Dropping t deletes the name, and the driver hands the same name to u.
    t = nullptr;
    lang::Ptr<gr::GL1_Texture> u = new gr::GL1_Texture(&context, 2, 2, 0, SF(SF::L8), nullptr, 0);
    ASSERT_EQ(name, u->glTextureName());
    glfake::clearCalls();
    gr::GL1_State::bindTexture(1, name);
    // The mirror on unit 1 no longer holds the old name after the deletion, so binding the reused
    // name is issued again.
    EXPECT_EQ(Lines({"glActiveTexture(0x84c1)", line("glBindTexture(0xde1, %u)", name)}), glfake::calls());
}

TEST(GLTextureCalls, RenderTargets) {
    const Lines target = {"glGenFramebuffers(1)",
                          "glBindFramebuffer(0x8d40, 1)",
                          "glFramebufferTexture2D(0x8d40, 0x8ce0, 0xde1, 1, 0)",
                          "glGenRenderbuffers(1)",
                          "glBindRenderbuffer(0x8d41, 1)",
                          "glRenderbufferStorage(0x8d41, 0x81a5, 8, 4)",
                          "glFramebufferRenderbuffer(0x8d40, 0x8d00, 0x8d41, 1)",
                          "glTexParameteri(0xde1, 0x2802, 0x812f)",
                          "glTexParameteri(0xde1, 0x2803, 0x812f)",
                          "glClearColor(1, 0, 1, 0)",
                          "glClear(0x4100)",
                          "glDepthMask(0)",
                          "glBindRenderbuffer(0x8d41, 0)",
                          "glBindFramebuffer(0x8d40, 0)",
                          "glBindTexture(0xde1, 0)"};
    // Usage 8 and usage 16 both make a render target, but only 8 makes an oriented one.
    for (int usage : {8, 16}) {
        startDriver();
        StubBackEndContext context;
        lang::Ptr<gr::GL_Texture> t = new gr::GL_Texture(&context, 8, 4, 0, SF(SF::A8B8G8R8), nullptr, usage);
        EXPECT_EQ(usage == 8, t->isOrientedTarget());
        const Lines& calls = glfake::calls();
        ASSERT_GE(calls.size(), target.size());
        // Only the tail is compared: a framebuffer with an 8x4 depth renderbuffer, clamped edges,
        // a magenta clear with alpha 0, then unbinds.
        EXPECT_EQ(target, Lines(calls.end() - std::ptrdiff_t(target.size()), calls.end())) << usage;
        glfake::clearCalls();
        t = nullptr;
        // Destruction ends by deleting the renderbuffer and then the framebuffer.
        EXPECT_EQ(Lines({"glDeleteRenderbuffers(1)", "glDeleteFramebuffers(1)"}),
                  Lines(glfake::calls().end() - 2, glfake::calls().end()));
    }
    // Without GL 3.0 or ARB_framebuffer_object the core entry points are missing.
    glfake::Profile old;
    old.version30 = old.arbFramebufferObject = false;
    startDriver(old);
    StubBackEndContext context;
    EXPECT_EQ("Render targets are not supported by the OpenGL driver", thrownMessage([&] {
        lang::Ptr<gr::GL_Texture> t(new gr::GL_Texture(&context, 8, 4, 0, SF(SF::A8B8G8R8), nullptr, 8));
    }));
    // The texture is refused before any GL call is made.
    EXPECT_EQ(Lines(), glfake::calls());
}

TEST(GL1TextureCalls, RenderTargetsThroughTheExtension) {
    // One context serves both iterations of the loop.
    StubBackEndContext context;
    for (bool extension : {true, false}) {
        glfake::Profile profile;
        profile.framebufferObject = extension;
        startDriver(profile);
        lang::Ptr<gr::GL1_Texture> t = new gr::GL1_Texture(&context, 8, 4, 0, SF(SF::A8B8G8R8), nullptr, 8);
        const Lines target = {"glGenFramebuffersEXT(1)",
                              "glBindFramebufferEXT(0x8d40, 1)",
                              "glFramebufferTexture2DEXT(0x8d40, 0x8ce0, 0xde1, 1, 0)",
                              "glGenRenderbuffersEXT(1)",
                              "glBindRenderbufferEXT(0x8d41, 1)",
                              "glRenderbufferStorageEXT(0x8d41, 0x81a5, 8, 4)",
                              "glFramebufferRenderbufferEXT(0x8d40, 0x8d00, 0x8d41, 1)",
                              "glTexParameteri(0xde1, 0x2802, 0x812f)",
                              "glTexParameteri(0xde1, 0x2803, 0x812f)",
                              "glClearColor(1, 0, 1, 1)",
                              "glClear(0x4100)",
                              "glDepthMask(0)",
                              "glBindRenderbufferEXT(0x8d41, 0)",
                              "glBindFramebufferEXT(0x8d40, 0)",
                              "glBindTexture(0xde1, 0)"};
        const Lines plain = {"glTexImage2D(0xde1, 0, 0x1908, 8, 4, 0, 0x1908, 0x1401, (nil))",
                             "glBindTexture(0xde1, 0)"};
        // Without the extension, GL1 makes a plain texture, and its target is cleared with alpha 1
        // instead of 0.
        const Lines& expected = extension ? target : plain;
        const Lines& calls = glfake::calls();
        ASSERT_GE(calls.size(), expected.size());
        EXPECT_EQ(expected, Lines(calls.end() - std::ptrdiff_t(expected.size()), calls.end())) << extension;
    }
}
