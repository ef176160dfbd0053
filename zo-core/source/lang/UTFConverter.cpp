/*
 * Converts single code points between raw bytes and integers for ASCII, UTF-8 and both byte orders
 * of UTF-16 and UTF-32. decode and encode switch on the stored type and hand the byte range to one
 * helper per encoding, and each helper reports through fail or done, which set the byte count and
 * give the result. UTF-8 work goes through the shared utf8 steps, while the wider encodings read
 * and write units byte by byte in either order.
 */
#include <lang/UTFConverter.h>
#include "Utf8.h"

#include <cstdint>

namespace lang {

// ENCODING_UTF16 and ENCODING_UTF32 mean native order and are stored as the little-endian types.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "native UTF-16/32 is assumed little-endian");

namespace {

typedef unsigned char Byte;

// Assembles a unit from its bytes in the given order: bytes 0x12, 0x34 read as 0x1234 big-endian
// and 0x3412 little-endian.
uint32_t readUnit(const Byte* p, int bytes, bool bigEndian) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= static_cast<uint32_t>(p[i]) << (8 * (bigEndian ? bytes - 1 - i : i));
    return v;
}

void writeUnit(Byte* p, int bytes, bool bigEndian, uint32_t v) {
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<Byte>(v >> (8 * (bigEndian ? bytes - 1 - i : i)));
}

// Both set the byte count before returning, so a caller gets a defined count on failure too.
bool fail(int* count, int n) {
    *count = n;
    return false;
}

bool done(int* count, int n) {
    *count = n;
    return true;
}

bool decodeUtf8(const Byte* p, long avail, int* used, int* cp) {
    if (avail < 1)
        return fail(used, 0);
    const int len = utf8::decode(p, p + avail, cp);
    // An undecodable lead byte reports one byte used so a caller can step past it.
    return len > 0 ? done(used, len) : fail(used, 1);
}

bool decodeUtf16(const Byte* p, long avail, bool bigEndian, int* used, int* cp) {
    if (avail < 2)
        return fail(used, 0);
    const int unit = static_cast<int>(readUnit(p, 2, bigEndian));
    if ((unit & 0xfc00) != 0xd800) {
        *cp = unit;
        return done(used, 2);
    }
    // A high surrogate needs a second unit; with fewer than four bytes it reports two used. The
    // combining constant folds in both surrogate bases and the 0x10000 offset: 0xd83d and 0xde00
    // give 0x360f400 + 0xde00 - 0x35fdc00 = 0x1f600.
    if (avail < 4)
        return fail(used, 2);
    // The second unit is taken as a low surrogate without checking.
    *cp = (unit << 10) + static_cast<int>(readUnit(p + 2, 2, bigEndian)) - 0x35fdc00;
    return done(used, 4);
}

bool decodeUtf32(const Byte* p, long avail, bool bigEndian, int* used, int* cp) {
    if (avail < 4)
        return fail(used, 0);
    *cp = static_cast<int>(readUnit(p, 4, bigEndian));
    return done(used, 4);
}

// Negative code points (UTF-32 input of 0x80000000 and up) are unencodable everywhere.

bool encodeUtf8(Byte* p, long room, int* written, int cp) {
    const int len = utf8::encodedSize(cp);
    // encodedSize gives 0 for negative or too large code points, which fails here with nothing
    // written.
    if (len == 0 || room < len)
        return fail(written, 0);
    utf8::encode(p, cp, len);
    return done(written, len);
}

bool encodeUtf16(Byte* p, long room, bool bigEndian, int* written, int cp) {
    if (cp < 0)
        return fail(written, 0);
    // Code points below 0x10000 take one unit; larger ones split into a surrogate pair, e.g.
    // 0x1f600 into 0xd83d and 0xde00.
    if (cp < 0x10000) {
        if (room < 2)
            return fail(written, 0);
        writeUnit(p, 2, bigEndian, static_cast<uint32_t>(cp));
        return done(written, 2);
    }
    if (room < 4)
        return fail(written, 0);
    writeUnit(p, 2, bigEndian, 0xd800 + ((cp - 0x10000) >> 10));
    writeUnit(p + 2, 2, bigEndian, 0xdc00 + (cp & 0x3ff));
    return done(written, 4);
}

bool encodeUtf32(Byte* p, long room, bool bigEndian, int* written, int cp) {
    if (cp < 0 || room < 4)
        return fail(written, 0);
    writeUnit(p, 4, bigEndian, static_cast<uint32_t>(cp));
    return done(written, 4);
}

} // namespace

// The order-less UTF-16 and UTF-32 types are stored as their little-endian forms, so the switches
// below never see them.
UTFConverter::UTFConverter(EncodingType type)
    : m_type(type == ENCODING_UTF16 ? ENCODING_UTF16LE : type == ENCODING_UTF32 ? ENCODING_UTF32LE : type) {}

bool UTFConverter::decode(const void* src, const void* end, int* bytesUsed, int* codePoint) const {
    const Byte* p = static_cast<const Byte*>(src);
    const long avail = static_cast<const Byte*>(end) - p;
    switch (m_type) {
    case ENCODING_ASCII:
        if (avail < 1)
            return fail(bytesUsed, 0);
        *codePoint = p[0];
        return done(bytesUsed, 1);
    case ENCODING_UTF8:
        return decodeUtf8(p, avail, bytesUsed, codePoint);
    case ENCODING_UTF16BE:
    case ENCODING_UTF16LE:
        return decodeUtf16(p, avail, m_type == ENCODING_UTF16BE, bytesUsed, codePoint);
    case ENCODING_UTF32BE:
    case ENCODING_UTF32LE:
        return decodeUtf32(p, avail, m_type == ENCODING_UTF32BE, bytesUsed, codePoint);
    default:
        // Unknown types handle nothing and report zero bytes.
        return fail(bytesUsed, 0);
    }
}

bool UTFConverter::encode(void* dst, void* end, int* bytesWritten, int codePoint) const {
    Byte* p = static_cast<Byte*>(dst);
    const long room = static_cast<Byte*>(end) - p;
    switch (m_type) {
    case ENCODING_ASCII:
        if (codePoint < 0 || codePoint > 127 || room < 1)
            return fail(bytesWritten, 0);
        p[0] = static_cast<Byte>(codePoint);
        return done(bytesWritten, 1);
    case ENCODING_UTF8:
        return encodeUtf8(p, room, bytesWritten, codePoint);
    case ENCODING_UTF16BE:
    case ENCODING_UTF16LE:
        return encodeUtf16(p, room, m_type == ENCODING_UTF16BE, bytesWritten, codePoint);
    case ENCODING_UTF32BE:
    case ENCODING_UTF32LE:
        return encodeUtf32(p, room, m_type == ENCODING_UTF32BE, bytesWritten, codePoint);
    default:
        return fail(bytesWritten, 0);
    }
}

} // namespace lang
