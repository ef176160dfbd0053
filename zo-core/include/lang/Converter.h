#ifndef LANG_CONVERTER_H
#define LANG_CONVERTER_H

#include <lang/Object.h>

namespace lang {

/** Reads and writes a text encoding one code point at a time. */
class Converter : public Object {
public:
    ~Converter() override;

    /**
     * Decodes one code point from the bytes [src, end). On failure
     * *bytesUsed says how many bytes the bad input took (0 when none is left).
     */
    virtual bool decode(const void* src, const void* end, int* bytesUsed, int* codePoint) const = 0;

    /** Encodes one code point into [dst, end); on failure writes nothing and sets *bytesWritten to 0. */
    virtual bool encode(void* dst, void* end, int* bytesWritten, int codePoint) const = 0;
};

} // namespace lang

#endif
