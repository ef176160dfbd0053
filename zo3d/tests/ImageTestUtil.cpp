/*
 * Builds small image files in memory (NTX, PVR, PNG, BMP and TGA headers) so reader tests can feed
 * them to img::ImageReader through TestStream, a memory stream that can count, cap and fail reads.
 * ByteWriter is the shared little-endian builder, while PNG chunks are written big-endian with
 * zlib's crc32. readAs checks that the reader writes no further than its surface. A second group
 * runs ImageMagick's convert and etc1tool through the shell to make reference pictures and
 * compressed blocks, passing data between them as files on disk. Failures here are recorded as
 * gtest expectations rather than thrown.
 */
#include "ImageTestUtil.h"

#include <io/IOException.h>
#include <lang/Format.h>
#include <lang/Huffman16.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace imgtest {

// Only the low 8 bits of v are kept, and u16 and u32 are built on this, low byte first, so
// u32(0x11223344) appends 44 33 22 11.
ByteWriter& ByteWriter::u8(uint32_t v) {
    m_bytes.push_back(uint8_t(v));
    return *this;
}

ByteWriter& ByteWriter::u16(uint32_t v) {
    return u8(v).u8(v >> 8);
}

ByteWriter& ByteWriter::u32(uint32_t v) {
    return u16(v).u16(v >> 16);
}

ByteWriter& ByteWriter::bytes(const Bytes& b) {
    m_bytes.insert(m_bytes.end(), b.begin(), b.end());
    return *this;
}

ByteWriter& ByteWriter::fill(size_t n, uint8_t v) {
    m_bytes.insert(m_bytes.end(), n, v);
    return *this;
}

TestStream::TestStream(const Bytes& data, const char* name) : m_data(data), m_name(name) {}

int TestStream::read(void* data, int size) {
    ++reads;
    // The cap is chosen from the position at the start of the read. With trickleFrom 4, maxRead 1
    // and 10 bytes, a first read of 8 returns 8, and each later read returns 1.
    const size_t cap = m_pos >= trickleFrom ? size_t(maxRead) : SIZE_MAX;
    // A negative size counts as 0, and n never passes the bytes left, so reads at the end return
    // 0.
    const size_t n = std::min({size_t(std::max(size, 0)), cap, m_data.size() - m_pos});
    // The check runs before copying, so a throwing read leaves the position unchanged. With
    // throwAt 10, a read of 4 from position 6 throws because 6 + 4 reaches 10.
    if (throwAt >= 0 && long(m_pos + n) >= throwAt)
        lang::throwError(io::IOException(lang::Format("boom")));
    if (n > 0)
        std::memcpy(data, m_data.data() + m_pos, n);
    m_pos += n;
    return int(n);
}

// Seeking always fails, so readers must consume this stream in order.
bool TestStream::seek(int, SeekMode) {
    return false;
}

int TestStream::available() const {
    // A hidden length is reported as -1.
    return knownLength ? int(m_data.size() - m_pos) : -1;
}

lang::String TestStream::toString() const {
    // The name appears in the reader's error messages, as in TOO_MANY_PIXELS.
    return m_name.c_str();
}

std::string messageOf(const lang::Throwable& e) {
    return e.getMessage().format().c_str();
}

std::string headerError(const Bytes& data, io::FileFormat fmt) {
    TestStream in(data);
    // Constructing the reader parses the header. A header that parses gives "<nothing thrown>".
    return thrownMessage<io::IOException>([&] { img::ImageReader reader(&in, fmt); });
}

Bytes argb(uint32_t pixel) {
    // The bytes are in little-endian order: 0xAARRGGBB becomes BB GG RR AA.
    return {uint8_t(pixel), uint8_t(pixel >> 8), uint8_t(pixel >> 16), uint8_t(pixel >> 24)};
}

Bytes ntxFile(int version, int width, int height, int format, int paletteCount, int flags, const Bytes& body,
              long long words) {
    ByteWriter w;
    // Seven 16-bit fields make the 14-byte header, and the last one is always 0.
    w.u16(version).u16(width).u16(height).u16(format).u16(paletteCount).u16(flags).u16(0);
    // Without flag value 2, the body is stored raw.
    if (!(flags & 2))
        return w.bytes(body).data();
    // The body is copied into 16-bit symbols in memory order. An odd length leaves the last
    // symbol's second byte zero, so 5 bytes become 3 symbols.
    std::vector<unsigned short> symbols((body.size() + 1) / 2, 0);
    std::memcpy(symbols.data(), body.data(), body.size());
    lang::Array<unsigned char> packed;
    EXPECT_TRUE(lang::Huffman16().compress(symbols.data(), int(symbols.size()), &packed));
    // The word count precedes the Huffman16 stream. A non-negative words stores a count that can
    // differ from the real one.
    w.u32(uint32_t(words >= 0 ? words : (long long)symbols.size()));
    return w.bytes(Bytes(packed.begin(), packed.end())).data();
}

Bytes pvrFile(uint32_t width, uint32_t height, uint32_t mipCount, uint32_t flags, uint32_t bitsPerPixel,
              uint32_t surfaces, const Bytes& data, uint32_t headerSize) {
    ByteWriter w;
    // Height comes before width, and the sixth field is the surface data's size in bytes.
    w.u32(headerSize).u32(height).u32(width).u32(mipCount).u32(flags).u32(uint32_t(data.size())).u32(bitsPerPixel);
    // Four zero fields, a fixed tag value and the surface count finish 13 fields, which is the
    // default 52-byte header.
    w.u32(0).u32(0).u32(0).u32(0).u32(0x21525650).u32(surfaces);
    return w.bytes(data).data();
}

namespace {

Bytes bigEndian32(uint32_t v) {
    return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

void append(Bytes* out, const Bytes& b) {
    out->insert(out->end(), b.begin(), b.end());
}

// A chunk is its body length, its type, its body, then a CRC over type and body, so an empty IEND
// takes 12 bytes.
void pngChunk(Bytes* out, const char* type, const Bytes& body) {
    Bytes chunk(type, type + 4);
    append(&chunk, body);
    append(out, bigEndian32(uint32_t(body.size())));
    append(out, chunk);
    append(out, bigEndian32(uint32_t(crc32(0, chunk.data(), uInt(chunk.size())))));
}

} // namespace

size_t pngChunkData(const Bytes& png, const char* type) {
    // The scan starts after the 8-byte signature and skips length + 12 bytes per chunk. It returns
    // the offset past the length and type fields, which is at least 16, so 0 can only mean no
    // match.
    for (size_t at = 8; at + 8 <= png.size();) {
        const size_t length =
            size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        if (std::equal(type, type + 4, png.begin() + long(at) + 4))
            return at + 8;
        at += length + 12;
    }
    return 0;
}

Bytes pngFile(int width, int height, int bitDepth, int colourType, const Bytes& rows, const Bytes& palette,
              const Bytes& transparency) {
    // The entries are samples per pixel indexed by colour type. The 0 entries make rowBytes 0 for
    // types 1 and 5.
    static const int CHANNELS[7] = {1, 0, 3, 1, 2, 0, 4};
    // Width 3 RGB at 8 bits gives (72 + 7) / 8 = 9 bytes. Width 3 grey at 1 bit gives 1 byte.
    const size_t rowBytes = (size_t(width) * CHANNELS[colourType] * bitDepth + 7) / 8;
    Bytes filtered;
    for (int y = 0; y < height; ++y) {
        // Each row gets filter type 0 in front of it, and rows must hold height * rowBytes bytes.
        filtered.push_back(0);
        filtered.insert(filtered.end(), rows.begin() + y * rowBytes, rows.begin() + (y + 1) * rowBytes);
    }
    // compressBound gives the worst-case size. compress then shrinks packedSize to the zlib
    // stream's real length.
    uLongf packedSize = compressBound(uLong(filtered.size()));
    Bytes packed(packedSize);
    EXPECT_EQ(Z_OK, compress(packed.data(), &packedSize, filtered.data(), uLong(filtered.size())));
    packed.resize(packedSize);

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr = bigEndian32(uint32_t(width));
    append(&ihdr, bigEndian32(uint32_t(height)));
    // The compression, filter and interlace methods are all 0.
    ihdr.insert(ihdr.end(), {uint8_t(bitDepth), uint8_t(colourType), 0, 0, 0});
    pngChunk(&out, "IHDR", ihdr);
    // PLTE and tRNS are written only when given, and always before IDAT.
    if (!palette.empty())
        pngChunk(&out, "PLTE", palette);
    if (!transparency.empty())
        pngChunk(&out, "tRNS", transparency);
    pngChunk(&out, "IDAT", packed);
    pngChunk(&out, "IEND", Bytes());
    return out;
}

Bytes bmpFile(int width, int height, int bitsPerPixel, const Bytes& colourTable, const Bytes& rows, uint32_t colorsUsed,
              uint32_t compression, uint32_t planes) {
    // Pixel rows start after the 14-byte file header, the 40-byte info header and the colour
    // table.
    const uint32_t dataOffset = 14 + 40 + uint32_t(colourTable.size());
    ByteWriter w;
    // The BMP signature comes first, then the file size, a reserved zero and the row offset.
    w.u16(0x4D42).u32(dataOffset + uint32_t(rows.size())).u32(0).u32(dataOffset);
    w.u32(40).u32(uint32_t(width)).u32(uint32_t(height)).u16(planes).u16(bitsPerPixel).u32(compression);
    // The image size is followed by horizontal and vertical pixels per metre, the colours used,
    // and 0 important colours.
    w.u32(uint32_t(rows.size())).u32(2835).u32(2835).u32(colorsUsed).u32(0);
    return w.bytes(colourTable).bytes(rows).data();
}

Bytes tgaHeader(int idLength, int mapType, int imageType, int mapFirst, int mapLength, int mapBits, int width,
                int height, int depth, int descriptor) {
    ByteWriter w;
    // The two zero u16 fields are the image's x and y origin.
    w.u8(idLength).u8(mapType).u8(imageType).u16(mapFirst).u16(mapLength).u8(mapBits).u16(0).u16(0);
    return w.u16(width).u16(height).u8(depth).u8(descriptor).data();
}

Bytes readAs(img::ImageReader& reader, gr::SurfaceFormat format, int width, int height, const void* palette,
             gr::SurfaceFormat paletteFormat) {
    // A negative width or height takes the reader's surface size.
    if (width < 0)
        width = reader.surfaceWidth();
    if (height < 0)
        height = reader.surfaceHeight();
    const int bits = format.bitsPerPixel();
    // Every type from DXT1 to ETC1_RGB_4BPP in enum order is sized by getMemoryUsage instead of by
    // pitch.
    const bool compressed =
        format.type() >= gr::SurfaceFormat::DXT1 && format.type() <= gr::SurfaceFormat::ETC1_RGB_4BPP;
    // Rows are packed to whole bytes, so width 5 at 4 bits gives a pitch of 3.
    const int pitch = (width * bits + 7) / 8;
    const size_t size = compressed ? size_t(format.getMemoryUsage(width, height)) : size_t(pitch) * size_t(height);
    const size_t GUARD = 64;
    // The 64 guard bytes after the surface must still read 0xCD after the read, and they are
    // trimmed off before returning.
    Bytes buffer(size + GUARD, 0xCD);
    reader.readSurface(buffer.data(), pitch, width, height, format, palette, paletteFormat);
    EXPECT_TRUE(std::all_of(buffer.begin() + long(size), buffer.end(), [](uint8_t b) { return b == 0xCD; }))
        << "the reader wrote past the surface";
    buffer.resize(size);
    return buffer;
}

Bytes loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // An unopened file records a failure and yields no bytes.
    EXPECT_TRUE(in.good()) << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void saveFile(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    EXPECT_TRUE(out.good()) << path;
}

namespace {

const char* const CONVERT = "/usr/bin/convert";
const size_t PKM_HEADER = 16;
const size_t DDS_HEADER = 128;

} // namespace

bool runQuietly(const std::string& command) {
    // Both output streams are discarded, and only a status of 0 counts as success.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

std::string commandOutput(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot start: " << command;
        return output;
    }
    char buffer[512];
    // Output is read in 512-byte pieces until fread returns 0.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // A non-zero exit status fails the test, but the output collected so far is still returned.
    EXPECT_EQ(0, pclose(pipe)) << command;
    return output;
}

Bytes testPicture(int w, int h, bool withAlpha) {
    Bytes rgba;
    // The fixed seed makes every call with the same arguments give the same picture, using the top
    // byte of each step as noise.
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245 + 12345;
            uint8_t noise = uint8_t(seed >> 24);
            // Cells of 5 by 7 pixels on every third diagonal get noise in green.
            bool edge = ((x / 5) + (y / 7)) % 3 == 0;
            // The divisions by w - 1 and h - 1 need w and h of at least 2.
            rgba.push_back(uint8_t(x * 255 / (w - 1)));
            rgba.push_back(edge ? noise : uint8_t(y * 255 / (h - 1)));
            rgba.push_back(uint8_t((x * y) & 255));
            rgba.push_back(withAlpha ? uint8_t((x * 4 + noise / 16) & 255) : 255);
        }
    }
    return rgba;
}

std::string makePng(const std::string& base, int w, int h, bool withAlpha) {
    std::string raw = base + ".raw";
    saveFile(raw, testPicture(w, h, withAlpha));
    std::string png = base + ".png";
    std::string size = std::to_string(w) + "x" + std::to_string(h);
    // Without alpha, convert is told to write the PNG with no alpha channel.
    std::string alpha = withAlpha ? "" : " -alpha off";
    EXPECT_TRUE(runQuietly(std::string(CONVERT) + " -size " + size + " -depth 8 rgba:" + raw + alpha + " " + png))
        << "ImageMagick's convert is needed (apt-get install imagemagick)";
    return png;
}

Bytes decodeWithImageMagick(const std::string& file) {
    std::string raw = file + ".rgba";
    EXPECT_TRUE(runQuietly(std::string(CONVERT) + " " + file + " -depth 8 rgba:" + raw));
    return loadFile(raw);
}

void etc1toolBlocks(const std::string& png, Bytes* blocks, Bytes* decoded) {
    const std::string pkm = png + ".pkm";
    EXPECT_TRUE(runQuietly("etc1tool " + png + " --encode -o " + pkm)) << "etc1tool is needed (apt-get install etc1tool)";
    EXPECT_TRUE(runQuietly("etc1tool " + pkm + " --decode -o " + pkm + ".png"));
    const Bytes file = loadFile(pkm);
    // The 16-byte PKM header is dropped, and min keeps a short file from going out of range.
    blocks->assign(file.begin() + std::ptrdiff_t(std::min(file.size(), PKM_HEADER)), file.end());
    *decoded = decodeWithImageMagick(pkm + ".png");
}

Bytes imageMagickDxtBlocks(const std::string& png, const std::string& compression, std::string* ddsFile) {
    const std::string dds = png + "." + compression + ".dds";
    *ddsFile = dds;
    EXPECT_TRUE(runQuietly(std::string(CONVERT) + " " + png + " -define dds:compression=" + compression +
                           " -define dds:mipmaps=0 " + dds));
    const Bytes file = loadFile(dds);
    // The 128-byte DDS header is skipped the same way, leaving the level-0 blocks.
    return Bytes(file.begin() + std::ptrdiff_t(std::min(file.size(), DDS_HEADER)), file.end());
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            // Names starting with '.' are skipped, including "." and "..".
            if (e->d_name[0] != '.')
                names.push_back(folder + "/" + e->d_name);
        }
        closedir(dir);
    }
    // readdir gives no fixed order, so the paths are sorted to keep runs repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace imgtest
