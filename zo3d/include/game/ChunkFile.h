#ifndef GAME_CHUNKFILE_H
#define GAME_CHUNKFILE_H

#include <io/ByteArrayInputStream.h>
#include <io/DataInputStream.h>
#include <lang/String.h>

#include <climits>

namespace game {

/**
 * Walks the chunks of a 2D data file held in memory: the "ZO3D" magic, an
 * int32 size, then chunks of int32 tag, int32 length and payload up to the
 * end of the data. Every reader of sheets, fonts, composites and texts walks
 * through this class; it needs no rendering context.
 */
class ChunkFile {
public:
    /** "ZO3D". */
    static const int MAGIC = 0x5A4F3344;

    /** How the header's size is compared with the bytes left. */
    enum SizeCheck { SIZE_UNSIGNED, SIZE_SIGNED };

    /**
     * Brings a whole file into bytes, read from the file bundle when it lists the path.
     * @exception io::IOException from io::FileInputStream, also for a file of more than maxSize bytes.
     */
    static void load(const lang::String& path, io::ByteArrayInputStream& bytes, int maxSize = INT_MAX);

    /** A tag from its four characters, the first one in the most significant byte. */
    static int tag(const char* text);
    /** The four characters of a tag. */
    static lang::String tagText(int tag);

    /** The path of an image named by a data file: the name inside the data file's folder. */
    static lang::String imagePath(const lang::String& dataFile, const lang::String& imageName);

    /** Walks bytes from its position; fileName names the file in messages, read errors included. */
    ChunkFile(io::ByteArrayInputStream* bytes, const lang::String& fileName);

    ChunkFile(const ChunkFile&) = delete;
    ChunkFile& operator=(const ChunkFile&) = delete;

    /**
     * Reads the magic and the size. Data without the magic is rewound to its start and
     * false is returned: the caller decides what a headerless file means.
     * @exception io::IOException "Malformed ZO3D file: {0}" when the size exceeds the bytes left.
     */
    bool readHeader(SizeCheck check);

    /**
     * Reads the tag and length of the next chunk; false when no bytes are left.
     * @exception io::IOException "Malformed ZO3D file: {0}" for a negative length, which would
     *            walk backwards.
     */
    bool nextChunk();

    /**
     * Moves to the payload of the next chunk with the given tag and version 1, skipping
     * every other chunk; false when no bytes are left.
     */
    bool findChunk(int tag);

    /**
     * Reads the int16 version of the current chunk. Any version but 1 skips the rest of
     * the chunk; version 1 leaves the payload to the caller, whose last read ends the chunk.
     * @exception io::IOException "Malformed ZO3D file: {0}" when that rest is negative.
     */
    int readVersion();

    /** Skips the current chunk's payload; a skip past the end stops there. */
    void skipChunk() { m_in.skip(m_length); }

    /** The size field of the header. */
    int headerSize() const { return m_size; }
    int chunkTag() const { return m_tag; }
    int chunkLength() const { return m_length; }

    /** The typed reads of the payload. */
    io::DataInputStream& in() { return m_in; }

    [[noreturn]] void malformed() const;

private:
    // The typed reads name the file, not the byte array, when the data runs out or is bad.
    class NamedDataInputStream : public io::DataInputStream {
    public:
        NamedDataInputStream(io::InputStream* in, const lang::String& name) : io::DataInputStream(in), m_name(name) {}
        lang::String toString() const override { return m_name; }

    private:
        lang::String m_name;
    };

    NamedDataInputStream m_in;
    int m_size;
    int m_tag;
    int m_length;
};

} // namespace game

#endif
