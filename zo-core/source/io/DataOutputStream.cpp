/*
 * Encodes values big-endian through the wrapped stream in the layout DataInputStream decodes: one
 * byte for booleans, bytes and chars, two for shorts, four for ints and floats, eight for doubles,
 * and a 16-bit length before UTF text.
 */
#include <io/DataOutputStream.h>
#include <io/IOException.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace io {

namespace {

void putBigEndian32(unsigned char* b, uint32_t v) {
    b[0] = static_cast<unsigned char>(v >> 24);
    b[1] = static_cast<unsigned char>(v >> 16);
    b[2] = static_cast<unsigned char>(v >> 8);
    b[3] = static_cast<unsigned char>(v);
}

} // namespace

DataOutputStream::DataOutputStream(OutputStream* out) : FilterOutputStream(out) {}

void DataOutputStream::writeBoolean(bool v) {
    const unsigned char b = v ? 1 : 0;
    write(&b, 1);
}

void DataOutputStream::writeByte(int v) {
    // Only the low 8 bits are kept, so 300 is written as 44.
    const unsigned char b = static_cast<unsigned char>(v);
    write(&b, 1);
}

void DataOutputStream::writeChar(char v) {
    write(&v, 1);
}

// No length is written, so the reader must know the count, as readChars(n) expects.
void DataOutputStream::writeChars(const lang::String& s) {
    for (int i = 0; i < s.length(); ++i)
        writeChar(s.charAt(i));
}

void DataOutputStream::writeDouble(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    unsigned char b[8];
    putBigEndian32(b, static_cast<uint32_t>(bits >> 32));
    putBigEndian32(b + 4, static_cast<uint32_t>(bits));
    write(b, 8);
}

void DataOutputStream::writeFloat(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof(bits));
    unsigned char b[4];
    putBigEndian32(b, bits);
    write(b, 4);
}

void DataOutputStream::writeInt(int v) {
    unsigned char b[4];
    putBigEndian32(b, static_cast<uint32_t>(v));
    write(b, 4);
}

void DataOutputStream::writeShort(int v) {
    // Only the low 16 bits are kept, so values outside the short range wrap.
    const unsigned char b[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    write(b, 2);
}

void DataOutputStream::writeUTF(const lang::String& s) {
    const int PIECE = 1024;
    const int n = s.length();
    if (n > MAX_UTF_LENGTH)
        lang::throwError(IOException(lang::Format("Too long UTF-8 string to write to {0}", toString())));
    writeShort(n);
    // After the length, the text goes out in pieces of at most 1024 bytes.
    for (int done = 0; done < n; done += PIECE)
        write(s.c_str() + done, std::min(PIECE, n - done));
}

} // namespace io
