// Image reading from memory, each case beside a reference on the same bytes:
// PNG against libpng's simplified API, BMP and TGA against stb_image, NTX in
// its stored format against a plain memcpy.

#include <gr/SurfaceFormat.h>
#include <img/ImageReader.h>
#include <io/ByteArrayInputStream.h>

#include <benchmark/benchmark.h>
#include <png.h>
#include <stb/stb_image.h>

#include <cstring>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;
typedef gr::SurfaceFormat SF;

// Every image is SIZE by SIZE pixels; at 1024 an RGBA buffer is 1024 * 1024 * 4 = 4194304 bytes,
// and every header, buffer and byte count below is derived from this value.
const int SIZE = 1024;

/** Smooth gradients with some noise: compresses like a photograph-ish sprite. */
Bytes testPixelsRGBA() {
    // Pixels are stored row by row, four bytes each in R, G, B, A order. Values wrap through
    // uint8_t: at x = 1023 red is 255 plus up to 7 of noise, so 262 becomes 6. Alpha falls from
    // 255 at x = 0 to 128 at x = 1023.
    Bytes p(size_t(SIZE) * SIZE * 4);
    uint32_t noise = 1;
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            // The generator starts at 1 and runs on across all pixels, so every run builds the
            // same bytes; noise >> 29 keeps its top three bits, 0 to 7.
            noise = noise * 1664525u + 1013904223u;
            uint8_t* q = &p[(size_t(y) * SIZE + x) * 4];
            q[0] = uint8_t(x / 4 + (noise >> 29));
            q[1] = uint8_t(y / 4);
            q[2] = uint8_t((x + y) / 8);
            q[3] = uint8_t(255 - x / 8);
        }
    }
    return p;
}

// Encodes the pixels as PNG in memory through libpng's simplified API; format selects the stored
// layout, and row stride 0 lets libpng derive it from width and format.
Bytes pngFrom(const Bytes& pixels, png_uint_32 format) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = SIZE;
    image.height = SIZE;
    image.format = format;
    std::vector<png_color> colormap(256);
    const void* colours = nullptr;
    Bytes indices;
    const void* data = pixels.data();
    // For a colormapped file each pixel's index is its red byte and the palette maps index i to
    // (i, 255 - i, i / 2), so this file decodes to other colours than the RGBA and RGB ones: red
    // 10 becomes (10, 245, 5).
    if (format & PNG_FORMAT_FLAG_COLORMAP) {
        for (int i = 0; i < 256; ++i)
            colormap[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)};
        indices.resize(size_t(SIZE) * SIZE);
        for (size_t i = 0; i < indices.size(); ++i)
            indices[i] = pixels[i * 4];
        image.colormap_entries = 256;
        colours = colormap.data();
        data = indices.data();
    }
    png_alloc_size_t size = 0;
    // With a null buffer the call only reports the encoded size, which sizes out for the second
    // call that writes the data.
    png_image_write_to_memory(&image, nullptr, &size, 0, data, 0, colours);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, data, 0, colours);
    out.resize(size);
    return out;
}

// Appends the low n bytes of v, least significant first: v = 0x1234 with n = 2 gives 0x34, 0x12.
void putLE(Bytes* b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        b->push_back(uint8_t(v >> (8 * i)));
}

// Builds an uncompressed 24-bit BMP: 14 bytes of file header and 40 of info header put the pixels
// at offset 54. A row is 1024 * 3 = 3072 bytes, a multiple of four, so no row padding is needed
// and rows totals 3145728.
Bytes bmp24(const Bytes& rgba) {
    Bytes b = {'B', 'M'};
    const uint32_t rows = SIZE * 3 * SIZE;
    putLE(&b, 54 + rows, 4);
    putLE(&b, 0, 4);
    putLE(&b, 54, 4);
    // Info header size, then width and height; a positive height means rows are stored bottom to
    // top.
    for (uint32_t v : {40u, uint32_t(SIZE), uint32_t(SIZE)})
        putLE(&b, v, 4);
    putLE(&b, 1, 2);
    putLE(&b, 24, 2);
    // Compression 0, image size, horizontal and vertical resolution, then zero colour counts.
    for (uint32_t v : {0u, rows, 2835u, 2835u, 0u, 0u})
        putLE(&b, v, 4);
    // Writes rows from the bottom up, each pixel as B, G, R with alpha dropped.
    for (int y = SIZE - 1; y >= 0; --y)
        for (int x = 0; x < SIZE; ++x)
            for (int c : {2, 1, 0})
                b.push_back(rgba[(size_t(y) * SIZE + x) * 4 + size_t(c)]);
    return b;
}

/** 32-bit run-length coded TGA, runs of equal pixels as repeat packets. */
Bytes tga32rle(const Bytes& rgba) {
    // Image type 10 in byte 2 marks run-length coded true colour; bytes up to offset 12 stay zero,
    // then width and height follow as 16-bit values.
    Bytes b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    putLE(&b, SIZE, 2);
    putLE(&b, SIZE, 2);
    b.push_back(32);
    // Descriptor 0x28 sets eight alpha bits and a top-left origin, which is why rows are written
    // from y = 0 down.
    b.push_back(0x28);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = &rgba[(size_t(y) * SIZE + x) * 4];
        return Bytes{p[2], p[1], p[0], p[3]};
    };
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE;) {
            int run = 1;
            // A run never crosses a row end and stops at 128 pixels, the most seven count bits
            // hold as run - 1.
            while (x + run < SIZE && run < 128 && pixel(x + run, y) == pixel(x, y))
                ++run;
            if (run > 1) {
                // Repeat packet: high bit set, run - 1 below it, then the pixel once; a run of 5
                // gives header 0x84.
                b.push_back(uint8_t(0x80 | (run - 1)));
                const Bytes p = pixel(x, y);
                b.insert(b.end(), p.begin(), p.end());
            } else {
                int raw = 1;
                // A literal packet grows while each next pixel differs from the one before it, so
                // for pixels A B B C it takes A B and the second B starts the next packet.
                while (x + raw < SIZE && raw < 128 && pixel(x + raw, y) != pixel(x + raw - 1, y))
                    ++raw;
                b.push_back(uint8_t(raw - 1));
                for (int i = 0; i < raw; ++i) {
                    const Bytes p = pixel(x + i, y);
                    b.insert(b.end(), p.begin(), p.end());
                }
                run = raw;
            }
            x += run;
        }
    }
    return b;
}

// Seven 16-bit little-endian fields make a 14-byte header, the offset NtxStored_memcpy skips; the
// pixel bytes follow unchanged.
Bytes ntxA8R8G8B8(const Bytes& rgba) {
    Bytes b;
    for (uint32_t v : {260u, uint32_t(SIZE), uint32_t(SIZE), uint32_t(SF::A8R8G8B8), 0u, 0u, 0u})
        putLE(&b, v, 2);
    b.insert(b.end(), rgba.begin(), rgba.end());
    return b;
}

// Members are initialised in declaration order, so rgba must stay first: every encoder below reads
// it.
struct Files {
    Bytes rgba = testPixelsRGBA();
    Bytes pngRGBA = pngFrom(rgba, PNG_FORMAT_RGBA);
    Bytes pngRGB = pngFrom(rgba, PNG_FORMAT_RGB);
    Bytes pngPalette = pngFrom(rgba, PNG_FORMAT_RGB_COLORMAP);
    Bytes bmp = bmp24(rgba);
    Bytes tga = tga32rle(rgba);
    Bytes ntx = ntxA8R8G8B8(rgba);
};

// Built on the first call, inside the first benchmark function but before its timed loop, then
// shared by all later cases.
const Files& files() {
    static const Files f;
    return f;
}

/** Reads the file's first surface from memory into out, without copying the file each time. */
void readImage(benchmark::State& state, const Bytes& file, io::FileFormat kind, SF format) {
    io::ByteArrayInputStream in(file.data(), int(file.size()));
    Bytes out(size_t(SIZE) * SIZE * size_t(format.bitsPerPixel() / 8));
    for (auto _ : state) {
        // Stream and buffer outlive the loop, so each iteration times only rewinding, building a
        // reader that parses the header, and decoding.
        in.seek(0, io::InputStream::SEEKMODE_SET);
        img::ImageReader reader(&in, kind);
        reader.readSurface(out.data(), SIZE * format.bitsPerPixel() / 8, SIZE, SIZE, format, nullptr, SF());
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput counts decoded output bytes, not file bytes, so PNG, BMP and TGA figures stay
    // comparable.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

// begin_read parses the header, then the format is forced to BGRA so RGB and palette files also
// expand to four bytes per pixel.
void libpngSimplified(benchmark::State& state, const Bytes& file) {
    Bytes out(size_t(SIZE) * SIZE * 4);
    for (auto _ : state) {
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, file.data(), file.size());
        image.format = PNG_FORMAT_BGRA;
        png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

// stb_image allocates a fresh buffer each iteration and it is freed again, so this timing includes
// that allocation; requesting 4 components gives four channels whatever the file stores.
void stbImage(benchmark::State& state, const Bytes& file) {
    for (auto _ : state) {
        int w, h, n;
        stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * SIZE * SIZE * 4);
}

void PngRGBA_ImageReader(benchmark::State& s) { readImage(s, files().pngRGBA, io::FILEFORMAT_PNG, SF::A8R8G8B8); }
void PngRGBA_libpng(benchmark::State& s) { libpngSimplified(s, files().pngRGBA); }
void PngRGB_ImageReader(benchmark::State& s) { readImage(s, files().pngRGB, io::FILEFORMAT_PNG, SF::A8R8G8B8); }
void PngRGB_libpng(benchmark::State& s) { libpngSimplified(s, files().pngRGB); }
void PngPalette_ImageReader(benchmark::State& s) { readImage(s, files().pngPalette, io::FILEFORMAT_PNG, SF::A8R8G8B8); }
void PngPalette_libpng(benchmark::State& s) { libpngSimplified(s, files().pngPalette); }
void Bmp24_ImageReader(benchmark::State& s) { readImage(s, files().bmp, io::FILEFORMAT_BMP, SF::A8B8G8R8); }
void Bmp24_stb(benchmark::State& s) { stbImage(s, files().bmp); }
void Tga32Rle_ImageReader(benchmark::State& s) { readImage(s, files().tga, io::FILEFORMAT_TGA, SF::A8B8G8R8); }
void Tga32Rle_stb(benchmark::State& s) { stbImage(s, files().tga); }
void NtxStored_ImageReader(benchmark::State& s) { readImage(s, files().ntx, io::FILEFORMAT_NTX, SF::A8R8G8B8); }

// Copies the pixels after the 14-byte header written by ntxA8R8G8B8, the least any reader of the
// stored format has to do.
void NtxStored_memcpy(benchmark::State& state) {
    const Bytes& file = files().ntx;
    Bytes out(size_t(SIZE) * SIZE * 4);
    for (auto _ : state) {
        std::memcpy(out.data(), file.data() + 14, out.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

} // namespace

BENCHMARK(PngRGBA_ImageReader)->Unit(benchmark::kMillisecond);
BENCHMARK(PngRGBA_libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(PngRGB_ImageReader)->Unit(benchmark::kMillisecond);
BENCHMARK(PngRGB_libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(PngPalette_ImageReader)->Unit(benchmark::kMillisecond);
BENCHMARK(PngPalette_libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(Bmp24_ImageReader)->Unit(benchmark::kMillisecond);
BENCHMARK(Bmp24_stb)->Unit(benchmark::kMillisecond);
BENCHMARK(Tga32Rle_ImageReader)->Unit(benchmark::kMillisecond);
BENCHMARK(Tga32Rle_stb)->Unit(benchmark::kMillisecond);
// Microseconds here, since the stored format needs a copy rather than a decode.
BENCHMARK(NtxStored_ImageReader)->Unit(benchmark::kMicrosecond);
BENCHMARK(NtxStored_memcpy)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
