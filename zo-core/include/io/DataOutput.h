/*
 * Interface of typed big-endian writes with no stream of its own; DataOutputStream implements each
 * method over a borrowed OutputStream.
 */
#ifndef IO_DATAOUTPUT_H
#define IO_DATAOUTPUT_H

#include <lang/String.h>

namespace io {

/** Writing of big-endian typed values. */
class DataOutput {
public:
    virtual void writeBoolean(bool v) = 0;
    virtual void writeByte(int v) = 0;
    virtual void writeChar(char v) = 0;
    virtual void writeChars(const lang::String& s) = 0;
    virtual void writeDouble(double v) = 0;
    virtual void writeFloat(float v) = 0;
    virtual void writeInt(int v) = 0;
    virtual void writeShort(int v) = 0;
    virtual void writeUTF(const lang::String& s) = 0;

protected:
    // Protected, so no object is deleted through this interface; owners delete the concrete type.
    ~DataOutput() = default;
};

} // namespace io

#endif
