// Block decoding checked against outside tools: etc1tool and ImageMagick 6's convert.
#include "SurfaceFormatTestUtil.h"

#include <gr/SurfaceFormat.h>

#include "../../zo-core/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

using gr::SurfaceFormat;
using namespace sftest;

typedef SurfaceFormat SF;

namespace {

const char* const CONVERT = "/usr/bin/convert";

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

void writeFile(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

/** A w x h RGBA test picture: gradients, hard edges and noise, alpha varying when withAlpha. */
Bytes testPicture(int w, int h, bool withAlpha) {
    Bytes rgba;
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245 + 12345;
            uint8_t noise = uint8_t(seed >> 24);
            bool edge = ((x / 5) + (y / 7)) % 3 == 0;
            rgba.push_back(uint8_t(x * 255 / (w - 1)));
            rgba.push_back(edge ? noise : uint8_t(y * 255 / (h - 1)));
            rgba.push_back(uint8_t((x * y) & 255));
            rgba.push_back(withAlpha ? uint8_t((x * 4 + noise / 16) & 255) : 255);
        }
    }
    return rgba;
}

std::string makePng(const std::string& name, int w, int h, bool withAlpha) {
    std::string raw = name + ".raw";
    writeFile(raw, testPicture(w, h, withAlpha));
    std::string png = name + ".png";
    std::string size = std::to_string(w) + "x" + std::to_string(h);
    std::string alpha = withAlpha ? "" : " -alpha off";
    EXPECT_TRUE(run(std::string(CONVERT) + " -size " + size + " -depth 8 rgba:" + raw + alpha + " " + png))
        << "ImageMagick's convert is needed (apt-get install imagemagick)";
    return png;
}

/** The picture as ImageMagick reads it: R, G, B, A bytes, the memory order of A8B8G8R8. */
Bytes decodeWithImageMagick(const std::string& file) {
    std::string raw = file + ".rgba";
    EXPECT_TRUE(run(std::string(CONVERT) + " " + file + " -depth 8 rgba:" + raw));
    return TempFolder::read<Bytes>(raw);
}

} // namespace

TEST(SurfaceFormatExt, ETC1MatchesEtc1toolExactly) {
    const struct {
        int w, h;
    } sizes[] = {{64, 64}, {32, 8}};
    const TempFolder dir;
    for (const auto& s : sizes) {
        std::string name = dir.path("etc1_" + std::to_string(s.w) + "x" + std::to_string(s.h));
        std::string png = makePng(name, s.w, s.h, false);
        ASSERT_TRUE(run("etc1tool " + png + " --encode -o " + name + ".pkm"))
            << "etc1tool is needed (apt-get install etc1tool)";
        ASSERT_TRUE(run("etc1tool " + name + ".pkm --decode -o " + name + "_ref.png"));
        Bytes pkm = TempFolder::read<Bytes>(name + ".pkm");
        Bytes ref = decodeWithImageMagick(name + "_ref.png");
        ASSERT_EQ(pkm.size(), size_t(16 + s.w * s.h / 2));
        ASSERT_EQ(ref.size(), size_t(s.w * s.h * 4));

        Bytes ours(ref.size(), 0);
        SurfaceFormat(SF::A8B8G8R8)
            .copyPixels(ours.data(), s.w * 4, SurfaceFormat(), nullptr, SurfaceFormat(SF::ETC1_RGB_4BPP),
                        pkm.data() + 16, 0, SurfaceFormat(), nullptr, s.w, s.h);
        int mismatches = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            mismatches += ours[i] != ref[i];
        EXPECT_EQ(mismatches, 0) << name;
    }
}

TEST(SurfaceFormatExt, DXTWithinOneOfImageMagick) {
    const struct {
        const char* compression;
        SF::SurfaceFormatType type;
        bool withAlpha;
    } cases[] = {{"dxt1", SF::DXT1, false}, {"dxt5", SF::DXT5, true}};
    const int w = 64;
    const int h = 64;
    const TempFolder dir;
    for (const auto& c : cases) {
        std::string name = dir.path(c.compression);
        std::string png = makePng(name, w, h, c.withAlpha);
        std::string dds = name + ".dds";
        ASSERT_TRUE(run(std::string(CONVERT) + " " + png + " -define dds:compression=" + c.compression +
                        " -define dds:mipmaps=0 " + dds));
        Bytes file = TempFolder::read<Bytes>(dds);
        int blockBytes = c.type == SF::DXT1 ? 8 : 16;
        ASSERT_EQ(file.size(), size_t(128 + (w / 4) * (h / 4) * blockBytes));
        Bytes ref = decodeWithImageMagick(dds);
        ASSERT_EQ(ref.size(), size_t(w * h * 4));

        Bytes ours(ref.size(), 0);
        SurfaceFormat(SF::A8B8G8R8)
            .copyPixels(ours.data(), w * 4, SurfaceFormat(), nullptr, SurfaceFormat(c.type), file.data() + 128,
                        (w / 4) * blockBytes, SurfaceFormat(), nullptr, w, h);
        int worst = 0;
        for (size_t i = 0; i < ours.size(); ++i)
            worst = std::max(worst, std::abs(int(ours[i]) - int(ref[i])));
        EXPECT_LE(worst, 1) << c.compression;
    }
}
