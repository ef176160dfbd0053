#ifndef ZO3DTOOL_CHUNKWRITER_H
#define ZO3DTOOL_CHUNKWRITER_H

#include <io/ByteArrayOutputStream.h>
#include <io/DataOutputStream.h>

#include <string>

namespace zo3dtool {

/** Builds a 2D data file in memory: the "ZO3D" magic, the exact size, then chunks. */
class ChunkWriter {
public:
    ChunkWriter();

    /** Starts a chunk and writes its version; the payload goes to out(). */
    void beginChunk(int tag, int version);
    /** Appends the chunk with its exact length. */
    void endChunk();
    io::DataOutputStream& out() { return m_payloadOut; }

    /** The whole file. */
    std::string file() const;

private:
    io::ByteArrayOutputStream m_chunks;
    io::DataOutputStream m_chunksOut;
    io::ByteArrayOutputStream m_payload;
    io::DataOutputStream m_payloadOut;
    int m_tag;
};

/** Writes a whole file through a temporary beside it, so a failure leaves no partial file. */
void saveFile(const std::string& path, const std::string& bytes);

} // namespace zo3dtool

#endif
