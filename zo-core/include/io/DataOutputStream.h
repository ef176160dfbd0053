#ifndef IO_DATAOUTPUTSTREAM_H
#define IO_DATAOUTPUTSTREAM_H

#include <io/DataOutput.h>
#include <io/FilterOutputStream.h>

namespace io {

/**
 * Big-endian typed writes over a borrowed stream. Every typed write goes
 * through the virtual write (and writeShort, writeChar), so a subclass that
 * overrides write changes all of them.
 */
class DataOutputStream : public FilterOutputStream, public DataOutput {
public:
    /** Longest string that writeUTF accepts: its length must read back as a positive short. */
    static const int MAX_UTF_LENGTH = 32767;

    explicit DataOutputStream(OutputStream* out);

    void writeBoolean(bool v) override;
    /** The low 8 bits. */
    void writeByte(int v) override;
    void writeChar(char v) override;
    /** Every byte of s, with no length and no terminator. */
    void writeChars(const lang::String& s) override;
    void writeDouble(double v) override;
    void writeFloat(float v) override;
    void writeInt(int v) override;
    /** The low 16 bits. */
    void writeShort(int v) override;
    /** A 16-bit length and the bytes of s; longer than MAX_UTF_LENGTH throws and writes nothing. */
    void writeUTF(const lang::String& s) override;
};

} // namespace io

#endif
