#ifndef IO_DATAINPUT_H
#define IO_DATAINPUT_H

#include <lang/String.h>

namespace io {

/** Reading of big-endian typed values. */
class DataInput {
public:
    virtual int skip(int n) = 0;
    virtual int read(void* data, int size) = 0;
    /** Returns size; anything else is an exception. */
    virtual int readFully(void* data, int size) = 0;
    virtual bool readBoolean() = 0;
    /** 0..255 */
    virtual int readByte() = 0;
    /** -128..127 */
    virtual char readChar() = 0;
    virtual lang::String readChars(int n) = 0;
    virtual double readDouble() = 0;
    virtual float readFloat() = 0;
    virtual int readInt() = 0;
    virtual short readShort() = 0;
    virtual lang::String readUTF() = 0;
    /** Returns the string's length in bytes. */
    virtual int readUTF(char* buffer, int bufferSize) = 0;

protected:
    ~DataInput() = default;
};

} // namespace io

#endif
