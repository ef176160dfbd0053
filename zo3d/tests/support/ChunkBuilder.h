#ifndef ZO3D_TESTS_SUPPORT_CHUNKBUILDER_H
#define ZO3D_TESTS_SUPPORT_CHUNKBUILDER_H

#include <io/ByteArrayOutputStream.h>
#include <io/DataOutputStream.h>

#include <string>
#include <utility>
#include <vector>

namespace zotest {

/**
 * Writes 2D data files for tests, valid or not: it checks nothing. Sizes and
 * lengths are counted when bytes() is called, unless a test forces them.
 *
 *     ChunkBuilder().header().chunk("SPRT").i16(1).sprites("ui.png", 1)
 *         .sprite("a", 0, 0, 8, 8, 4, 4).end().bytes()
 */
class ChunkBuilder {
public:
    ChunkBuilder();

    /** The magic and the count of the bytes after the size field. */
    ChunkBuilder& header();
    /** The magic and a given (possibly wrong or negative) size. */
    ChunkBuilder& header(int size);

    /** Opens a chunk (chunks may nest); end() writes its length. */
    ChunkBuilder& chunk(const char* tag);
    ChunkBuilder& chunk(int tag);
    /** Closes the innermost chunk with the count of its payload bytes. */
    ChunkBuilder& end();
    /** Closes the innermost chunk with a given length. */
    ChunkBuilder& end(int length);

    ChunkBuilder& i16(int v);
    ChunkBuilder& i32(int v);
    /** A string through writeUTF (at most 32767 bytes). */
    ChunkBuilder& utf(const std::string& s);
    /** Bytes as they are: over-long or invalid strings, cut files. */
    ChunkBuilder& raw(const std::string& bytes);

    /** The start of a sheet body: the image reference and the record count. */
    ChunkBuilder& sprites(const std::string& image, int count);
    /** One sprite record. */
    ChunkBuilder& sprite(const std::string& name, int x, int y, int width, int height, int pivotX, int pivotY);

    /** Everything written, with the counted sizes filled in. */
    std::string bytes() const;

    /** The bytes of a hand-typed fixture file: hex digits, "#" comments. */
    static std::string hexFile(const std::string& path);

private:
    io::ByteArrayOutputStream m_bytes;
    io::DataOutputStream m_out;
    std::vector<int> m_open;                      // offsets of the open chunks' length fields
    std::vector<std::pair<int, int> > m_patches;  // (offset, value) of counted fields
    int m_sizeField;                              // offset of a counted header size, or -1

    int position() const { return m_bytes.size(); }
};

} // namespace zotest

#endif
