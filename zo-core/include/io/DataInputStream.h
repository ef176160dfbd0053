#ifndef IO_DATAINPUTSTREAM_H
#define IO_DATAINPUTSTREAM_H

#include <io/DataInput.h>
#include <io/FilterInputStream.h>
#include <lang/Array.h>

#include <cstdint>

namespace io {

/**
 * Big-endian typed reads over a borrowed stream. Every typed read goes
 * through the virtual readFully (and the string reads through readShort and
 * readChar), so a subclass that overrides them changes all reads.
 */
class DataInputStream : public FilterInputStream, public DataInput {
public:
    explicit DataInputStream(InputStream* in);

    int read(void* data, int size) override;
    int skip(int n) override;

    /**
     * One read of size bytes, with no loop: the engine's streams deliver all
     * they have in one call. A short read throws; the bytes it took stay counted.
     */
    int readFully(void* data, int size) override;
    /** True for any non-zero byte. */
    bool readBoolean() override;
    int readByte() override;
    char readChar() override;
    /**
     * Reads all n bytes; each chunk of 249 bytes is appended as terminated
     * text, so a zero byte ends what its chunk contributes.
     */
    lang::String readChars(int n) override;
    double readDouble() override;
    float readFloat() override;
    int readInt() override;
    short readShort() override;
    /** A signed 16-bit length and that many UTF-8 bytes; undecodable bytes are dropped. */
    lang::String readUTF() override;
    /** Needs length < bufferSize; writes a terminator behind the bytes. */
    int readUTF(char* buffer, int bufferSize) override;
    /** The raw bytes of a string and a terminator, not decoded. */
    int readUTF(lang::Array<char>& out);

private:
    lang::Array<unsigned char> m_scratch;

    int readLength();
    uint32_t readBigEndian32();
};

} // namespace io

#endif
