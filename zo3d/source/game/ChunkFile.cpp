/*
 * Reads the chunked binary files that the font and composite-set loaders use. A file may start
 * with a magic number and a total size, followed by chunks that each hold a tag, a length and a
 * 16-bit version. Callers check the header, then loop on findChunk, which stops just past the
 * version of each wanted chunk. Any inconsistency goes through malformed, which throws an
 * IOException naming the stream.
 */
#include <game/ChunkFile.h>

#include <io/FileInputStream.h>
#include <io/IOException.h>
#include <io/PathName.h>

#include <cstdint>

namespace game {

void ChunkFile::load(const lang::String& path, io::ByteArrayInputStream& bytes, int maxSize) {
    io::FileInputStream file(path, maxSize);
    const int size = file.available();
    bytes.reset(nullptr, size);
    file.read(bytes.data(), size);
}

int ChunkFile::tag(const char* text) {
    uint32_t t = 0;
    for (int i = 0; i < 4; ++i)
        t = t << 8 | static_cast<unsigned char>(text[i]);
    return static_cast<int>(t);
}

lang::String ChunkFile::tagText(int tag) {
    char text[5];
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>(static_cast<uint32_t>(tag) >> (24 - 8 * i));
    text[4] = 0;
    return text;
}

lang::String ChunkFile::imagePath(const lang::String& dataFile, const lang::String& imageName) {
    // The image name is resolved against the folder of the data file that names it.
    return io::PathName(io::PathName(dataFile).parent().toString(), imageName).toString();
}

ChunkFile::ChunkFile(io::ByteArrayInputStream* bytes, const lang::String& fileName)
    : m_in(bytes, fileName), m_size(0), m_tag(0), m_length(0) {}

bool ChunkFile::readHeader(SizeCheck check) {
    if (m_in.readInt() != MAGIC) {
        m_in.seek(0, io::InputStream::SEEKMODE_SET);
        return false;
    }
    m_size = m_in.readInt();
    const int left = m_in.available();
    // The unsigned check treats a negative size as huge, so such a size fails too. The signed
    // check lets it pass.
    const bool tooLarge =
        check == SIZE_UNSIGNED ? static_cast<uint32_t>(m_size) > static_cast<uint32_t>(left) : m_size > left;
    if (tooLarge)
        malformed();
    return true;
}

bool ChunkFile::nextChunk() {
    if (m_in.available() <= 0)
        return false;
    m_tag = m_in.readInt();
    m_length = m_in.readInt();
    // A negative length is rejected here, before any skip uses it.
    if (m_length < 0)
        malformed();
    return true;
}

bool ChunkFile::findChunk(int tag) {
    while (nextChunk()) {
        // Chunks with other tags are skipped whole. Chunks with the wanted tag but a version other
        // than 1 are skipped inside readVersion.
        if (m_tag != tag)
            skipChunk();
        else if (readVersion() == 1)
            return true;
    }
    return false;
}

int ChunkFile::readVersion() {
    const int version = m_in.readShort();
    if (version != 1) {
        if (m_length < 2)
            malformed();
        // The length includes the 2-byte version already read, so only the rest of the chunk is
        // skipped.
        m_in.skip(m_length - 2);
    }
    return version;
}

void ChunkFile::malformed() const {
    lang::throwError(io::IOException(lang::Format("Malformed ZO3D file: {0}", m_in.toString())));
}

} // namespace game
