/*
 * Builds chunk files in memory: each chunk is collected in the payload buffer, then endChunk
 * appends its tag, its length and its bytes to the chunk buffer, and file() puts the magic and the
 * chunk bytes' total size in front. beginChunk and endChunk must alternate, since beginChunk
 * discards any payload that was not yet ended.
 */
#include "ChunkWriter.h"

#include <game/ChunkFile.h>
#include <io/FileOutputStream.h>

namespace zo3dtool {

namespace {

std::string textOf(const io::ByteArrayOutputStream& bytes) {
    const lang::Array<unsigned char>& a = bytes.toByteArray();
    return std::string(a.begin(), a.end());
}

} // namespace

ChunkWriter::ChunkWriter()
    : m_chunks(1024), m_chunksOut(&m_chunks), m_payload(1024), m_payloadOut(&m_payload), m_tag(0) {}

void ChunkWriter::beginChunk(int tag, int version) {
    m_tag = tag;
    m_payload.reset();
    m_payloadOut.writeShort(version);
}

void ChunkWriter::endChunk() {
    m_chunksOut.writeInt(m_tag);
    m_chunksOut.writeInt(m_payload.size());
    m_chunksOut.write(m_payload.toByteArray().begin(), m_payload.size());
}

std::string ChunkWriter::file() const {
    io::ByteArrayOutputStream header(8);
    io::DataOutputStream out(&header);
    out.writeInt(game::ChunkFile::MAGIC);
    // The size counts the chunk bytes only, not this 8-byte header.
    out.writeInt(m_chunks.size());
    return textOf(header) + textOf(m_chunks);
}

void saveFile(const std::string& path, const std::string& bytes) {
    io::FileOutputStream out(path.c_str());
    out.write(bytes.data(), static_cast<int>(bytes.size()));
    out.close();
}

} // namespace zo3dtool
