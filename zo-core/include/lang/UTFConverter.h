#ifndef LANG_UTFCONVERTER_H
#define LANG_UTFCONVERTER_H

#include <lang/Converter.h>

namespace lang {

/**
 * ASCII, UTF-8, UTF-16 and UTF-32 in both byte orders. Lenient: decoding does
 * not check continuation bytes, overlong forms or surrogates, so callers can
 * skip bad input a byte at a time instead of failing.
 */
class UTFConverter : public Converter {
public:
    enum EncodingType : int {
        ENCODING_ASCII = 1,
        ENCODING_UTF8 = 2,
        ENCODING_UTF16 = 3, // native order, stored as ENCODING_UTF16LE
        ENCODING_UTF16BE = 4,
        ENCODING_UTF16LE = 5,
        ENCODING_UTF32 = 6, // native order, stored as ENCODING_UTF32LE
        ENCODING_UTF32BE = 7,
        ENCODING_UTF32LE = 8,
    };

    /** A type outside 1 to 8 makes every decode and encode fail. */
    explicit UTFConverter(EncodingType type);

    EncodingType type() const { return m_type; }

    bool decode(const void* src, const void* end, int* bytesUsed, int* codePoint) const override;
    bool encode(void* dst, void* end, int* bytesWritten, int codePoint) const override;

private:
    EncodingType m_type;
};

} // namespace lang

#endif
