#ifndef ZO3D_TESTS_IMAGETESTUTIL_H
#define ZO3D_TESTS_IMAGETESTUTIL_H

#include <gr/SurfaceFormat.h>
#include <img/ImageReader.h>
#include <io/InputStream.h>
#include <lang/Throwable.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace imgtest {

typedef std::vector<uint8_t> Bytes;

/** Builds little-endian file images. */
class ByteWriter {
public:
    ByteWriter& u8(uint32_t v);
    ByteWriter& u16(uint32_t v);
    ByteWriter& u32(uint32_t v);
    ByteWriter& bytes(const Bytes& b);
    ByteWriter& fill(size_t n, uint8_t v);
    const Bytes& data() const { return m_bytes; }

private:
    Bytes m_bytes;
};

/**
 * A named memory stream that counts its reads. It can hide its length
 * (available() -1), deliver at most maxRead bytes per read once the
 * position has reached trickleFrom, and throw an io::IOException "boom"
 * once a read reaches throwAt.
 */
class TestStream : public io::InputStream {
public:
    explicit TestStream(const Bytes& data, const char* name = "test-image");

    int reads = 0;
    bool knownLength = true;
    int maxRead = INT_MAX;
    size_t trickleFrom = 0;
    long throwAt = -1;

    int read(void* data, int size) override;
    bool seek(int offset, SeekMode mode) override;
    int available() const override;
    lang::String toString() const override;

private:
    Bytes m_data;
    std::string m_name;
    size_t m_pos = 0;
};

/** The message of an exception as a std::string. */
std::string messageOf(const lang::Throwable& e);

/** The message of the E that f throws; "<nothing thrown>" when it returns. Other exceptions pass. */
template <class E, class F>
std::string thrownMessage(F f) {
    try {
        f();
    } catch (const E& e) {
        return messageOf(e);
    }
    return "<nothing thrown>";
}

/** What the reader says of a picture named "test-image" of more pixels than it takes. */
const std::string TOO_MANY_PIXELS = "Failed to open test-image: too large, over 2097152 pixels";

/** Reads the header of data, named "test-image", in format fmt and returns the IOException's message. */
std::string headerError(const Bytes& data, io::FileFormat fmt);

/** An "A8R8G8B8" pixel as its four bytes in memory (blue first). */
Bytes argb(uint32_t pixel);

/**
 * An NTX file: the 14-byte header and the body (palette, then rows). With
 * flags bit 1 the body is stored as its word count and a Huffman16 stream;
 * words overrides that count when not negative.
 */
Bytes ntxFile(int version, int width, int height, int format, int paletteCount, int flags, const Bytes& body,
              long long words = -1);

/** A PVR file: the 52-byte header (headerSize stored at offset 0) and the surface data. */
Bytes pvrFile(uint32_t width, uint32_t height, uint32_t mipCount, uint32_t flags, uint32_t bitsPerPixel,
              uint32_t surfaces, const Bytes& data, uint32_t headerSize = 52);

/** The offset of the first chunk's data of that type in a PNG file; 0 when there is none. */
size_t pngChunkData(const Bytes& png, const char* type);

/** A minimal PNG: rows are the packed samples of each row without filter byte. */
Bytes pngFile(int width, int height, int bitDepth, int colourType, const Bytes& rows, const Bytes& palette = Bytes(),
              const Bytes& transparency = Bytes());

/**
 * A Windows BMP with a 40-byte header and the given colour table (4-byte
 * entries) and packed rows (already padded, bottom row first).
 */
Bytes bmpFile(int width, int height, int bitsPerPixel, const Bytes& colourTable, const Bytes& rows,
              uint32_t colorsUsed = 0, uint32_t compression = 0, uint32_t planes = 1);

/** An 18-byte TGA header. */
Bytes tgaHeader(int idLength, int mapType, int imageType, int mapFirst, int mapLength, int mapBits, int width,
                int height, int depth, int descriptor);

/**
 * Reads the next surface as format with a packed pitch (rows rounded up to
 * whole bytes), into a buffer with 64 guard bytes of 0xCD that must stay
 * untouched; returns the surface's bytes.
 */
Bytes readAs(img::ImageReader& reader, gr::SurfaceFormat format, int width = -1, int height = -1,
             const void* palette = nullptr, gr::SurfaceFormat paletteFormat = gr::SurfaceFormat());

/** The whole file. */
Bytes loadFile(const std::string& path);
/** Paths of the files in folder (no hidden ones), sorted; none when it cannot be read. */
std::vector<std::string> filesIn(const std::string& folder);
void saveFile(const std::string& path, const Bytes& data);

// ---- Pictures made and read by outside tools: ImageMagick 6's convert and etc1tool ----

/** Runs a shell command with its output dropped; true when it exits 0. */
bool runQuietly(const std::string& command);

/** The standard output of a shell command; a command that fails fails the calling test. */
std::string commandOutput(const std::string& command);

/** A w x h RGBA test picture: gradients, hard edges and noise, alpha varying when withAlpha. */
Bytes testPicture(int w, int h, bool withAlpha);

/** testPicture saved by convert as base + ".png"; returns that name. */
std::string makePng(const std::string& base, int w, int h, bool withAlpha);

/** A picture file as convert reads it: R, G, B, A bytes, the memory order of A8B8G8R8. */
Bytes decodeWithImageMagick(const std::string& file);

/** The ETC1 blocks etc1tool makes of a PNG (PKM header dropped), and its own decode of them as RGBA bytes. */
void etc1toolBlocks(const std::string& png, Bytes* blocks, Bytes* decoded);

/**
 * The level-0 blocks convert makes of a PNG with compression "dxt1", "dxt3"
 * or "dxt5" (DDS header dropped); ddsFile gets the name of the DDS file.
 */
Bytes imageMagickDxtBlocks(const std::string& png, const std::string& compression, std::string* ddsFile);


} // namespace imgtest

#endif
