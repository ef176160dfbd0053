/*
 * Builds a chunked binary file in memory for tests: a DataOutputStream writes into a
 * ByteArrayOutputStream, and each length that header() or end() counts is kept as an (offset,
 * value) patch rather than written back into the stream. chunk() pushes the offset of a zero
 * length placeholder onto m_open, and end() pops it and queues the patch, so each end() pairs with
 * the latest unclosed chunk(). bytes() copies what was written and overwrites each patched field
 * most significant byte first. The stream itself is never changed, so bytes() can be called again
 * after more writes.
 */
#include "ChunkBuilder.h"

#include <game/ChunkFile.h>

#include <cctype>
#include <fstream>
#include <iterator>

namespace zotest {

// m_sizeField at -1 means header() without a size was never called, so bytes() adds no header
// patch.
ChunkBuilder::ChunkBuilder() : m_bytes(256), m_out(&m_bytes), m_sizeField(-1) {}

ChunkBuilder& ChunkBuilder::header() {
    header(0);
    // The size field is the four bytes just written, so its offset is the position minus 4;
    // bytes() later fills it with the count of every byte after it.
    m_sizeField = position() - 4;
    return *this;
}

ChunkBuilder& ChunkBuilder::header(int size) {
    m_out.writeInt(game::ChunkFile::MAGIC);
    m_out.writeInt(size);
    return *this;
}

ChunkBuilder& ChunkBuilder::chunk(const char* tag) {
    return chunk(game::ChunkFile::tag(tag));
}

ChunkBuilder& ChunkBuilder::chunk(int tag) {
    m_out.writeInt(tag);
    // The offset pushed is that of the length placeholder written next, not of the tag.
    m_open.push_back(position());
    m_out.writeInt(0);
    return *this;
}

ChunkBuilder& ChunkBuilder::end() {
    const int field = m_open.back();
    // The payload is everything after the four-byte length field: a field at offset 12 closed at
    // position 30 gets 30 - 12 - 4 = 14.
    return end(position() - field - 4);
}

ChunkBuilder& ChunkBuilder::end(int length) {
    // The placeholder stays zero in the stream until bytes() applies the patch, so a forced length
    // may be any value, negative included.
    m_patches.emplace_back(m_open.back(), length);
    m_open.pop_back();
    return *this;
}

ChunkBuilder& ChunkBuilder::i16(int v) {
    m_out.writeShort(v);
    return *this;
}

ChunkBuilder& ChunkBuilder::i32(int v) {
    m_out.writeInt(v);
    return *this;
}

ChunkBuilder& ChunkBuilder::utf(const std::string& s) {
    m_out.writeUTF(lang::String(s.c_str()));
    return *this;
}

ChunkBuilder& ChunkBuilder::raw(const std::string& bytes) {
    m_out.write(bytes.data(), static_cast<int>(bytes.size()));
    return *this;
}

ChunkBuilder& ChunkBuilder::sprites(const std::string& image, int count) {
    return utf(image).i16(count);
}

ChunkBuilder& ChunkBuilder::sprite(const std::string& name, int x, int y, int width, int height, int pivotX,
                                   int pivotY) {
    return utf(name).i16(x).i16(y).i16(width).i16(height).i16(pivotX).i16(pivotY);
}

std::string ChunkBuilder::bytes() const {
    const lang::Array<unsigned char>& written = m_bytes.toByteArray();
    std::string out(written.begin(), written.end());
    // Works on a copy so the header size, measured at the final position, can be added; it also
    // counts bytes written after the last end().
    std::vector<std::pair<int, int> > patches = m_patches;
    if (m_sizeField >= 0)
        patches.emplace_back(m_sizeField, position() - m_sizeField - 4);
    for (const auto& p : patches) {
        for (int i = 0; i < 4; ++i)
            out[p.first + i] = static_cast<char>(static_cast<unsigned>(p.second) >> (24 - 8 * i));
    }
    return out;
}

std::string ChunkBuilder::hexFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string bytes, digits;
    bool comment = false;
    for (char c : text) {
        // A '#' starts a comment that lasts up to the next newline; the newline itself ends it and
        // is not a comment character.
        comment = c == '#' || (comment && c != '\n');
        if (!comment && std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
    }
    // Digits pair up across whitespace and line breaks, so "0A 1" then "B" gives 0x0A, 0x1B; an
    // odd last digit is dropped.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return bytes;
}

} // namespace zotest
