// Textures of both back ends on the real driver, against pictures made by ImageMagick and etc1tool.

#include "BackEndDriverTestUtil.h"
#include "StubBackEndContext.h"

#include <cstdlib>

using gr::SurfaceFormat;
using imgtest::Bytes;
using namespace betest;

namespace {

typedef SurfaceFormat SF;

/** Level 0 of a texture as OpenGL gives it back in pixelFormat and type. */
Bytes readTexture(GLuint texture, int bytes, GLenum pixelFormat, GLenum type) {
    // Bytes that OpenGL does not write stay at 0xEE and show up as mismatches.
    Bytes out(size_t(bytes), 0xEE);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Alignment 1 keeps the read-back rows packed, to match the tightly sized expected buffers.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, pixelFormat, type, out.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return out;
}

template <class B> class TextureDriver : public BackEndDriver<B> {};
TYPED_TEST_SUITE(TextureDriver, BackEnds, BackEndNames);

} // namespace

TYPED_TEST(TextureDriver, UploadsReadBackUnchanged) {
    const TempFolder dir;
    const int w = 100, h = 30;
    const Bytes rgba = convertOutput(dir, "-size 100x30 gradient:red-blue", "rgba");
    const Bytes rgb = convertOutput(dir, "-size 100x30 gradient:red-blue", "rgb");
    ASSERT_EQ(size_t(w * h * 4), rgba.size());
    auto converted = [&](SF::SurfaceFormatType type) {
        Bytes out(size_t(SF(type).getMemoryUsage(w, h)));
        // Converts the gradient from A8B8G8R8 into the tested format, so each format is compared
        // against its own exact bytes.
        SF(type).copyPixels(out.data(), SF(), nullptr, SF(SF::A8B8G8R8), rgba.data(), SF(), nullptr, w * h);
        return out;
    };
    const struct {
        SF::SurfaceFormatType format;
        Bytes pixels;
        GLenum pixelFormat, type;
    } cases[] = {
        {SF::A8B8G8R8, rgba, GL_RGBA, GL_UNSIGNED_BYTE},
        {SF::B8G8R8, rgb, GL_RGB, GL_UNSIGNED_BYTE},
        {SF::R5G6B5, converted(SF::R5G6B5), GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
        {SF::L8, converted(SF::L8), GL_LUMINANCE, GL_UNSIGNED_BYTE},
        {SF::A8L8, converted(SF::A8L8), GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE},
        {SF::R4G4B4A4, converted(SF::R4G4B4A4), GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {SF::R5G5B5A1, converted(SF::R5G5B5A1), GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    };
    StubBackEndContext context;
    for (const auto& c : cases) {
        lang::Ptr<typename TypeParam::Texture> t =
            new typename TypeParam::Texture(&context, w, h, 0, SF(c.format), nullptr, 0);
        // The texture's own pitch is passed as the source pitch for each format.
        t->blt(0, 0, c.pixels.data(), t->pitch(), 0, w, h, SF(c.format), nullptr, SF());
        EXPECT_EQ(c.pixels, readTexture(t->glTextureName(), int(c.pixels.size()), c.pixelFormat, c.type))
            << SF(c.format).toString();
    }
}

TYPED_TEST(TextureDriver, CompressedLevelsDecodeLikeTheirTools) {
    const TempFolder dir;
    const int w = 64, h = 64;
    StubBackEndContext context;
    Bytes etc1, decoded;
    imgtest::etc1toolBlocks(imgtest::makePng(dir.path("etc1"), w, h, false), &etc1, &decoded);
    lang::Ptr<typename TypeParam::Texture> t =
        new typename TypeParam::Texture(&context, w, h, 0, SF(SF::ETC1_RGB_4BPP), nullptr, 0);
    t->blt(0, 0, etc1.data(), 0, 0, w, h, SF(SF::ETC1_RGB_4BPP), nullptr, SF());
    // ETC1 must decode exactly as etc1tool decodes it.
    EXPECT_EQ(decoded, readTexture(t->glTextureName(), w * h * 4, GL_RGBA, GL_UNSIGNED_BYTE));

    // Mesa widens 565 by bit replication, the surface conversion by its own rounding: one step apart at most.
    const struct {
        const char* compression;
        SF::SurfaceFormatType type;
        bool withAlpha;
    } cases[] = {{"dxt1", SF::DXT1, false}, {"dxt5", SF::DXT5, true}};
    for (const auto& c : cases) {
        std::string dds;
        const Bytes blocks = imgtest::imageMagickDxtBlocks(
            imgtest::makePng(dir.path(c.compression), w, h, c.withAlpha), c.compression, &dds);
        Bytes ours(size_t(w * h * 4));
        SF(SF::A8B8G8R8).copyPixels(ours.data(), w * 4, SF(), nullptr, SF(c.type), blocks.data(),
                                    (w / 4) * (c.type == SF::DXT1 ? 8 : 16), SF(), nullptr, w, h);
        lang::Ptr<typename TypeParam::Texture> d =
            new typename TypeParam::Texture(&context, w, h, 0, SF(c.type), nullptr, 0);
        // As with the fake driver, a compressed blt replaces the whole level whatever offset is
        // given.
        d->blt(8, 8, blocks.data(), 0, 0, w, h, SF(c.type), nullptr, SF());
        const Bytes driver = readTexture(d->glTextureName(), w * h * 4, GL_RGBA, GL_UNSIGNED_BYTE);
        int worst = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            worst = std::max(worst, std::abs(int(ours[i]) - int(driver[i])));
        EXPECT_LE(worst, 1) << c.compression;
    }
}

TYPED_TEST(TextureDriver, LimitsFiltersAndRenderTargets) {
    StubBackEndContext context;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    const std::string message = imgtest::thrownMessage<gr::GraphicsException>([&] {
        lang::Ptr<typename TypeParam::Texture> t(
            new typename TypeParam::Texture(&context, maxSize + 1, 1, 0, SF(SF::L8), nullptr, 0));
    });
    const std::string m = std::to_string(maxSize);
    EXPECT_EQ("Texture is too large: " + std::to_string(maxSize + 1) + "x1, maximum supported size: " + m + "x" + m,
              message);
    // The maximum size itself is accepted and gets a real texture name.
    lang::Ptr<typename TypeParam::Texture> widest =
        new typename TypeParam::Texture(&context, maxSize, 1, 0, SF(SF::L8), nullptr, 0);
    EXPECT_NE(0u, widest->glTextureName());

    const struct {
        int mipLevels;
        GLint minFilter;
    } filters[] = {{8, GL_LINEAR_MIPMAP_NEAREST}, {0, GL_LINEAR}, {7, GL_LINEAR}};
    for (const auto& f : filters) {
        lang::Ptr<typename TypeParam::Texture> t =
            new typename TypeParam::Texture(&context, 256, 64, f.mipLevels, SF(SF::A8R8G8B8), nullptr, 0);
        GLint minFilter = 0, magFilter = 0, levelWidth = 0;
        glBindTexture(GL_TEXTURE_2D, t->glTextureName());
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, f.mipLevels, GL_TEXTURE_WIDTH, &levelWidth);
        glBindTexture(GL_TEXTURE_2D, 0);
        EXPECT_EQ(f.minFilter, minFilter) << f.mipLevels;
        EXPECT_EQ(GL_LINEAR, magFilter);
        // Level mipLevels exists with width 256 >> mipLevels, for example 2 at level 7.
        EXPECT_EQ(256 >> f.mipLevels, levelWidth);
    }

    lang::Ptr<typename TypeParam::Texture> target =
        new typename TypeParam::Texture(&context, 8, 4, 0, SF(SF::A8B8G8R8), nullptr, 8);
    // The fixed-function back end clears its target with alpha 255, the other back end with alpha
    // 0, as in the fake-driver clear calls.
    const uint8_t alpha = TypeParam::FIXED_FUNCTION ? 255 : 0;
    Bytes magenta;
    for (int i = 0; i < 8 * 4; ++i)
        magenta.insert(magenta.end(), {255, 0, 255, alpha});
    EXPECT_EQ(magenta, readTexture(target->glTextureName(), 8 * 4 * 4, GL_RGBA, GL_UNSIGNED_BYTE));
}

