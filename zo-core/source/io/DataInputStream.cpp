/*
 * Decodes big-endian binary values from the wrapped stream, each through readFully so that a short
 * read throws IOException instead of giving partial data. Length-prefixed strings take a signed
 * 16-bit length from readLength, and the String form reuses m_scratch as a growing buffer between
 * calls.
 */
#include <io/DataInputStream.h>
#include <io/IOException.h>
#include <lang/UTFConverter.h>

#include <cstdint>
#include <cstring>

namespace io {

namespace {

uint32_t bigEndian32(const unsigned char* b) {
    return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
}

} // namespace

DataInputStream::DataInputStream(InputStream* in) : FilterInputStream(in) {}

int DataInputStream::read(void* data, int size) {
    return FilterInputStream::read(data, size);
}

int DataInputStream::skip(int n) {
    return FilterInputStream::skip(n);
}

int DataInputStream::readFully(void* data, int size) {
    // A single read call must deliver all size bytes; any shorter count, including 0 at the end of
    // the file, throws.
    if (read(data, size) != size)
        lang::throwError(IOException(lang::Format("Unexpected end of file in {0}.", toString())));
    return size;
}

bool DataInputStream::readBoolean() {
    unsigned char b;
    readFully(&b, 1);
    return b != 0;
}

int DataInputStream::readByte() {
    unsigned char b;
    readFully(&b, 1);
    return b;
}

char DataInputStream::readChar() {
    signed char c;
    readFully(&c, 1);
    return c;
}

lang::String DataInputStream::readChars(int n) {
    // Characters are gathered 249 at a time into a zero-terminated chunk and appended; the chunk
    // is flushed when full or after the last character, so an n of 0 or less gives an empty text.
    const int CHUNK = 249;
    char chunk[CHUNK + 1];
    lang::String text;
    int used = 0;
    for (int i = 0; i < n; ++i) {
        chunk[used++] = readChar();
        if (used == CHUNK || i == n - 1) {
            chunk[used] = 0;
            text += chunk;
            used = 0;
        }
    }
    return text;
}

double DataInputStream::readDouble() {
    unsigned char b[8];
    readFully(b, 8);
    // The first four bytes form the high half, the order writeDouble uses.
    const uint64_t bits = static_cast<uint64_t>(bigEndian32(b)) << 32 | bigEndian32(b + 4);
    double v;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

float DataInputStream::readFloat() {
    const uint32_t bits = readBigEndian32();
    float v;
    std::memcpy(&v, &bits, sizeof(v));
    return v;
}

int DataInputStream::readInt() {
    return static_cast<int32_t>(readBigEndian32());
}

uint32_t DataInputStream::readBigEndian32() {
    unsigned char b[4];
    readFully(b, 4);
    return bigEndian32(b);
}

short DataInputStream::readShort() {
    unsigned char b[2];
    readFully(b, 2);
    // The cast to int16_t sign-extends, so bytes 0xFF 0xFE give -2.
    return static_cast<int16_t>(b[0] << 8 | b[1]);
}

// The length is signed: strings of 32768 bytes or more cannot be read back.
int DataInputStream::readLength() {
    const int n = readShort();
    if (n < 0)
        lang::throwError(IOException(lang::Format("Invalid UTF-8 data in {0}.", toString())));
    return n;
}

lang::String DataInputStream::readUTF() {
    const int n = readLength();
    if (n == 0)
        return lang::String();
    // m_scratch only grows, so once a long string has been read, shorter reads do not reallocate.
    if (m_scratch.size() < n)
        m_scratch.resize(n);
    readFully(m_scratch.begin(), n);
    return lang::String(m_scratch.begin(), n, lang::UTFConverter(lang::UTFConverter::ENCODING_UTF8));
}

int DataInputStream::readUTF(char* buffer, int bufferSize) {
    const int n = readLength();
    // The buffer must also hold the terminator: a bufferSize of 10 takes at most 9 bytes.
    if (n >= bufferSize)
        lang::throwError(IOException(lang::Format("Too small buffer ({0}) for UTF-8 data in {1}.", bufferSize, toString())));
    readFully(buffer, n);
    buffer[n] = 0;
    return n;
}

int DataInputStream::readUTF(lang::Array<char>& out) {
    const int n = readLength();
    out.resize(n + 1);
    readFully(out.begin(), n);
    out[n] = 0;
    return n;
}

} // namespace io
