// Checks the image readers against ImageMagick's /usr/bin/convert and
// netpbm on files those tools write at test time.

#include "ImageTestUtil.h"

#include <img/ImageReader.h>
#include <io/FileInputStream.h>
#include <io/IOException.h>

#include "../../zo-core/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace imgtest;
typedef gr::SurfaceFormat SF;

namespace {

// Every convert command and magickRGBA call runs this path, so the suite needs ImageMagick
// installed exactly there; the netpbm tools (ppmtobmp, pnmquant, pamtotga) are found through the
// shell's PATH.
const char* CONVERT = "/usr/bin/convert";

// The source pictures are written once for the whole suite. Each test then makes its own files in
// the same folder with run, reads them with both convert and img::ImageReader, and compares the
// RGBA bytes.
class ImageReaderExt : public ::testing::Test {
protected:
    // Created in SetUpTestSuite and destroyed in TearDownTestSuite; path and run dereference it,
    // so they work only between those two calls.
    static std::unique_ptr<TempFolder> sm_folder;

    /** Source pictures: 37 x 23 RGB and RGBA, and quantised copies with 2, 4, 16 and 200 colours. */
    static void SetUpTestSuite() {
        sm_folder.reset(new TempFolder);
        const int w = 37, h = 23;
        Bytes rgb, rgba, grey;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The uint8_t casts wrap each channel modulo 256, giving gradients with steps: at
                // x = 36, y = 22, red is 318 → 62, green 354 → 98, and blue is 250 − 180 − 22 =
                // 48.
                const uint8_t r = uint8_t(x * 7 + y * 3), g = uint8_t(x * 2 + y * 11 + 40),
                              b = uint8_t(250 - x * 5 - y);
                // A pixel is opaque only where x + y is a multiple of 4; elsewhere alpha varies,
                // for example x = 1, y = 0 gives 6. This mix shows whether alpha is really carried
                // through.
                const uint8_t a = (x + y) % 4 ? uint8_t(x * 6 + y * 9) : 255;
                rgb.insert(rgb.end(), {r, g, b});
                rgba.insert(rgba.end(), {r, g, b, a});
                // The grey picture reuses the red formula, so its values match src.ppm's red
                // channel.
                grey.push_back(uint8_t(x * 7 + y * 3));
            }
        }
        const std::string size = std::to_string(w) + " " + std::to_string(h);
        // The binary PPM header is the magic, the width and height, and maxval 255, followed by
        // raw RGB rows from the top.
        const std::string ppmHeader = "P6\n" + size + "\n255\n";
        Bytes ppm(ppmHeader.begin(), ppmHeader.end());
        ppm.insert(ppm.end(), rgb.begin(), rgb.end());
        saveFile(path("src.ppm"), ppm);
        // PAM is used for the alpha sources because DEPTH 4 with TUPLTYPE RGB_ALPHA lets both
        // convert and netpbm see the fourth channel.
        const std::string pamHeader = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) +
                                      "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        Bytes pam(pamHeader.begin(), pamHeader.end());
        pam.insert(pam.end(), rgba.begin(), rgba.end());
        saveFile(path("src.pam"), pam);
        const std::string pgmHeader = "P5\n" + size + "\n255\n";
        Bytes pgm(pgmHeader.begin(), pgmHeader.end());
        pgm.insert(pgm.end(), grey.begin(), grey.end());
        saveFile(path("grey.pgm"), pgm);
        // The quantised copies q2, q4, q16 and q200 feed the paletted BMP, TGA and PNG cases. They
        // are written in the work folder because run changes into it first.
        for (int colours : {2, 4, 16, 200})
            run("pnmquant " + std::to_string(colours) + " src.ppm > q" + std::to_string(colours) + ".ppm");
    }

    static void TearDownTestSuite() { sm_folder.reset(); }

    static std::string path(const std::string& name) { return sm_folder->path(name); }

    /** Runs a shell command in the work folder; a failure stops the test. */
    static void run(const std::string& command) {
        // The cd lets every command use bare file names, and stderr is discarded so tool warnings
        // do not flood the test log.
        const std::string line = "cd '" + sm_folder->path() + "' && " + command + " 2>/dev/null";
        // std::system gives 0 only when the whole command line succeeds, including its
        // redirection.
        ASSERT_EQ(0, std::system(line.c_str())) << command;
    }

    /** convert's "-depth 8 rgba:-" bytes of a file. */
    static Bytes magickRGBA(const std::string& name, const std::string& options = "") {
        // Options go before -depth so they act on the image, as -auto-orient does for TGA. The
        // output is 4 bytes a pixel, rows from the top, with no header.
        run(std::string(CONVERT) + " " + name + " " + options + " -depth 8 rgba:" + name + ".rgba");
        return loadFile(path(name + ".rgba"));
    }

    /** The first surface of a file as "A8B8G8R8": bytes red, green, blue, alpha. */
    static Bytes readRGBA(const std::string& name) {
        io::FileInputStream in(path(name).c_str());
        img::ImageReader reader(&in, io::guessFileFormat(name.c_str()));
        // Byte order R, G, B, A matches convert's rgba: output, so the two can be compared byte
        // for byte.
        return readAs(reader, SF::A8B8G8R8);
    }

    static std::string readError(const std::string& name) {
        return thrownMessage<io::IOException>([&] { readRGBA(name); });
    }

    /** Compares the files made by commands with convert's view of them. */
    static void expectSameAsMagick(std::initializer_list<std::pair<const char*, std::string>> files,
                                   const std::string& options = "") {
        for (const auto& f : files) {
            run(f.second);
            const Bytes expected = magickRGBA(f.first, options);
            EXPECT_EQ(expected, readRGBA(f.first)) << f.second;
        }
    }
};

std::unique_ptr<TempFolder> ImageReaderExt::sm_folder;

/** Equal except that alpha may differ, or every channel by up to tolerance. */
void expectClose(const Bytes& expected, const Bytes& actual, int tolerance, bool compareAlpha,
                 const std::string& what) {
    // Stopping on a size mismatch keeps the loop from indexing past the shorter buffer.
    ASSERT_EQ(expected.size(), actual.size()) << what;
    int worst = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        // In RGBA layout, every fourth byte (i % 4 == 3) is alpha.
        if (i % 4 == 3 && !compareAlpha)
            continue;
        // worst keeps the largest absolute difference seen; 200 against 199 counts as 1.
        worst = std::max(worst, std::abs(int(expected[i]) - int(actual[i])));
    }
    EXPECT_LE(worst, tolerance) << what;
}

} // namespace

TEST_F(ImageReaderExt, Bmp) {
    expectSameAsMagick({
        {"w24.bmp", "ppmtobmp -windows -bpp=24 src.ppm > w24.bmp"},
        {"w8.bmp", "ppmtobmp -windows -bpp=8 q200.ppm > w8.bmp"},
        {"w4.bmp", "ppmtobmp -windows -bpp=4 q16.ppm > w4.bmp"},
        {"os24.bmp", "ppmtobmp -os2 -bpp=24 src.ppm > os24.bmp"},
        {"os8.bmp", "ppmtobmp -os2 -bpp=8 q200.ppm > os8.bmp"},
        {"m24.bmp", std::string(CONVERT) + " src.ppm BMP3:m24.bmp"},
        {"m4.bmp", std::string(CONVERT) + " q16.ppm -type Palette BMP3:m4.bmp"},
    });
    // Byte 28 is the bit count in a BMP3 info header (14 file header bytes plus 14 into the info
    // header). This proves convert kept 4 bits per pixel and did not promote the file.
    ASSERT_EQ(4, loadFile(path("m4.bmp"))[28]) << "a 4-bit file";

    run(std::string(CONVERT) + " src.pam -define bmp3:alpha=true BMP3:m32.bmp");
    ASSERT_EQ(32, loadFile(path("m32.bmp"))[28]);
    // With tolerance 0 and alpha skipped, only the colour channels of the 32-bit file must match
    // exactly.
    expectClose(magickRGBA("m32.bmp"), readRGBA("m32.bmp"), 0, false, "32-bit colour channels");
}

TEST_F(ImageReaderExt, BmpRefusals) {
    // Without the BMP3: prefix, convert writes a different header size, which the reader refuses.
    run(std::string(CONVERT) + " src.ppm default.bmp");
    EXPECT_EQ("BMP " + path("default.bmp") + " header corrupted, header wrong size", readError("default.bmp"));
    run("ppmtobmp -windows -bpp=1 q2.ppm > mono.bmp");
    EXPECT_EQ("BMP " + path("mono.bmp") + " header corrupted, invalid bits per pixel (1)", readError("mono.bmp"));
    run(std::string(CONVERT) + " q200.ppm -type Palette -compress RLE BMP3:rle.bmp");
    EXPECT_EQ("BMP " + path("rle.bmp") + " header corrupted, invalid compression (1)", readError("rle.bmp"));
}

// -auto-orient makes convert's output top-down whatever origin the TGA declares, so a reader that
// honours the origin bit matches it.
TEST_F(ImageReaderExt, Tga) {
    const std::string c = CONVERT;
    expectSameAsMagick(
        {
            {"t2.tga", c + " src.ppm t2.tga"},
            {"t10.tga", c + " src.ppm -compress RLE t10.tga"},
            {"t1.tga", c + " q200.ppm -type Palette t1.tga"},
            {"t3.tga", c + " src.ppm -type Grayscale t3.tga"},
            {"t32.tga", c + " src.pam t32.tga"},
            {"t32rle.tga", c + " src.pam -compress RLE t32rle.tga"},
            {"n.tga", "pamtotga -rgb src.ppm > n.tga"},
            {"nraw.tga", "pamtotga -rgb -norle src.ppm > nraw.tga"},
        },
        "-auto-orient");
    const Bytes t1 = loadFile(path("t1.tga"));
    const Bytes n = loadFile(path("n.tga"));
    // Byte 2 is the TGA image type: 1 is colour-mapped and 10 is run-length true colour. Byte 0 is
    // the ID length, so n.tga makes the reader skip a 3-byte ID field.
    EXPECT_EQ(1, t1[2]);
    EXPECT_EQ(10, n[2]);
    EXPECT_EQ(3, n[0]) << "an ID field";

    // A top-down copy: descriptor bit 5 set and the rows reversed.
    const Bytes t2 = loadFile(path("t2.tga"));
    ASSERT_EQ(0, t2[0]);
    // The 18-byte header is followed by rows of 37 × 3 = 111 bytes, because t2 is uncompressed
    // 24-bit with no ID field.
    const size_t row = 37 * 3;
    Bytes flipped(t2.begin(), t2.begin() + 18);
    // Setting bit 5 of descriptor byte 17 marks a top-left origin. Together with the reversed
    // rows, the picture itself is unchanged.
    flipped[17] |= 0x20;
    for (int y = 22; y >= 0; --y)
        flipped.insert(flipped.end(), t2.begin() + long(18 + y * row), t2.begin() + long(18 + (y + 1) * row));
    saveFile(path("top.tga"), flipped);
    EXPECT_EQ(magickRGBA("t2.tga", "-auto-orient"), readRGBA("top.tga"));
    // Both convert and the reader must see top.tga as the same picture as t2.tga.
    EXPECT_EQ(magickRGBA("top.tga", "-auto-orient"), readRGBA("top.tga"));
}

TEST_F(ImageReaderExt, Png) {
    const std::string c = CONVERT;
    struct Case {
        const char* source;
        int colourType;
        int depth;
    } cases[] = {
        {"grey.pgm -threshold 50%", 0, 1}, {"grey.pgm -posterize 4", 0, 2}, {"grey.pgm -posterize 16", 0, 4},
        {"grey.pgm", 0, 8},                {"src.ppm", 2, 8},                 {"q2.ppm", 3, 1},
        {"q4.ppm", 3, 2},                  {"q16.ppm", 3, 4},                 {"q200.ppm", 3, 8},
        {"src.pam -colorspace Gray", 4, 8}, {"src.pam", 6, 8},
    };
    for (const Case& k : cases) {
        const std::string name = "c" + std::to_string(k.colourType) + "d" + std::to_string(k.depth) + ".png";
        // Palette files need the PNG8: prefix so convert writes colour type 3.
        run(c + " " + k.source + " -define png:color-type=" + std::to_string(k.colourType) +
            " -define png:bit-depth=" + std::to_string(k.depth) + " " + (k.colourType == 3 ? "PNG8:" : "") + name);
        const Bytes file = loadFile(path(name));
        // IHDR data starts at byte 16 (8 signature bytes, then 4 for length and 4 for type), so
        // width and height fill bytes 16–23 and bytes 24 and 25 are bit depth and colour type.
        EXPECT_EQ(k.depth, file[24]) << name;
        EXPECT_EQ(k.colourType, file[25]) << name;
        EXPECT_EQ(magickRGBA(name), readRGBA(name)) << name;
    }
    expectSameAsMagick({
        {"p8.png", c + " q200.ppm png8:p8.png"},
        {"p8a.png", c + " src.pam png8:p8a.png"},
        {"p24.png", c + " src.ppm png24:p24.png"},
        {"p32.png", c + " src.pam png32:p32.png"},
        {"interlaced.png", c + " src.pam -interlace PNG png32:interlaced.png"},
    });
    // Byte 28 is IHDR's interlace method, where 1 means Adam7.
    EXPECT_EQ(1, loadFile(path("interlaced.png"))[28]);

    // libpng's 16-to-8 reduction and ImageMagick's differ by one on many values.
    for (const char* format : {"png48", "png64"}) {
        const std::string name = std::string(format) + ".png";
        run(c + " src.pam -depth 16 " + format + ":" + name);
        ASSERT_EQ(16, loadFile(path(name))[24]);
        // Tolerance 1 on all four channels, alpha included, absorbs the rounding difference
        // described above.
        expectClose(magickRGBA(name), readRGBA(name), 1, true, name);
    }
}

TEST_F(ImageReaderExt, PngTransparentColourStaysOpaque) {
    // 8-bit grey and RGB files with a tRNS colour: ImageMagick makes the colour transparent.
    Bytes grey, rgb;
    // The 16 pixels form a 4 × 4 picture; pixel 2 is grey 32 and RGB (32, 2, 253).
    for (int i = 0; i < 16; ++i) {
        grey.push_back(uint8_t(i * 16));
        rgb.insert(rgb.end(), {uint8_t(i * 16), uint8_t(i), uint8_t(255 - i)});
    }
    // tRNS samples are 16-bit big-endian, so {0, 32} keys grey 32 and the RGB list keys (32, 2,
    // 253); both match pixel 2.
    saveFile(path("trns0.png"), pngFile(4, 4, 8, 0, grey, Bytes(), {0, 32}));
    saveFile(path("trns2.png"), pngFile(4, 4, 8, 2, rgb, Bytes(), {0, 32, 0, 2, 0, 253}));
    for (const char* name : {"trns0.png", "trns2.png"}) {
        const Bytes expected = magickRGBA(name);
        const Bytes actual = readRGBA(name);
        expectClose(expected, actual, 0, false, name);
        // Offset 2 × 4 + 3 is pixel 2's alpha in convert's output.
        EXPECT_EQ(0, expected[2 * 4 + 3]) << "convert sees the colour as transparent";
        for (size_t i = 3; i < actual.size(); i += 4)
            EXPECT_EQ(255, actual[i]) << name;
    }
}

TEST_F(ImageReaderExt, DamagedPngs) {
    run(std::string(CONVERT) + " src.pam png32:whole.png");
    const Bytes whole = loadFile(path("whole.png"));
    // At least 400 bytes is needed so that the 200-byte cut and the flipped IDAT byte both fall
    // inside the file.
    ASSERT_GT(whole.size(), 400u);
    run("head -c 200 whole.png > cut.png");
    Bytes flipped = whole;
    const size_t idat = pngChunkData(whole, "IDAT");
    ASSERT_GT(idat, 0u);
    flipped[idat + 20] ^= 0x10;
    saveFile(path("flipped.png"), flipped);
    saveFile(path("text.png"), Bytes({'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '\n'}));
    EXPECT_EQ(0u, readError("cut.png").find("Corrupted image file " + path("cut.png") + ": "));
    // Only the prefix is compared, so whatever detail follows the colon may vary.
    EXPECT_EQ(0u, readError("flipped.png").find("Corrupted image file " + path("flipped.png") + ": "));
    EXPECT_EQ("png_check_sig failed while loading \"" + path("text.png") + "\". File is not png?",
              readError("text.png"));
}

// Pictures ImageMagick makes at the pixel bound (2048 x 1024) and one column over, their sizes as
// identify reads them: the first reads as convert does, the other is refused naming it and the bound.
TEST_F(ImageReaderExt, PngsOverThePixelBoundAreRefused) {
    for (const std::string size : {"2048x1024", "2049x1024"}) {
        run(std::string(CONVERT) + " -size " + size + " xc:black " + size + ".png");
        EXPECT_EQ(size, commandOutput("identify -ping -format %wx%h " + path(size + ".png")));
    }
    // 2048 × 1024 = 2097152 pixels, exactly the bound, so this picture is still accepted.
    EXPECT_EQ(magickRGBA("2048x1024.png"), readRGBA("2048x1024.png"));
    // 2049 × 1024 = 2098176 pixels, 1024 over the bound.
    EXPECT_EQ("Failed to open " + path("2049x1024.png") + ": too large, over 2097152 pixels",
              readError("2049x1024.png"));
}

TEST_F(ImageReaderExt, NtxAndPvrFromPngPixels) {
    run(std::string(CONVERT) + " src.pam png32:pixels.png");
    const Bytes pixels = magickRGBA("pixels.png");
    const int w = 37, h = 23;
    // 37 × 23 × 4 = 3404 bytes.
    ASSERT_EQ(size_t(w * h * 4), pixels.size());

    saveFile(path("plain.ntx"), ntxFile(260, w, h, SF::A8B8G8R8, 0, 0, pixels));
    // Flags 2 stores the same pixels in the compressed body form that CompressedBodies also reads.
    saveFile(path("packed.ntx"), ntxFile(260, w, h, SF::A8B8G8R8, 0, 2, pixels));

    // Type 18 with the full chain: level 0 the pixels, the smaller levels a fill.
    Bytes levels = pixels;
    // Levels 1 to 5 are 18 × 11, 9 × 5, 4 × 2, 2 × 1 and 1 × 1 (halving with a floor of 1), which
    // completes the chain.
    for (int m = 1; m <= 5; ++m)
        levels.insert(levels.end(), size_t(std::max(1, w >> m) * std::max(1, h >> m) * 4), uint8_t(m));
    // Pixel type 18 reads as A8B8G8R8 at 32 bits a pixel, as the PixelTypes table shows; the file
    // has one surface.
    saveFile(path("chain.pvr"), pvrFile(uint32_t(w), uint32_t(h), 5, 18, 32, 1, levels));

    // Only level 0 is read, so the fill bytes of the smaller levels never reach the comparison.
    for (const char* name : {"plain.ntx", "packed.ntx", "chain.pvr"})
        EXPECT_EQ(pixels, readRGBA(name)) << name;
}
