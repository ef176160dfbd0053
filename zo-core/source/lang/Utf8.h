#ifndef LANG_UTF8_H
#define LANG_UTF8_H

// Lenient UTF-8 steps shared by the converter and the String fast paths; not
// part of the public interface.

#include <cstdint>
#include <cstring>

namespace lang {
namespace utf8 {

typedef unsigned char Byte;

/**
 * Decodes the code point at p < end without checking continuation bytes,
 * overlong forms or surrogates. Returns the bytes it took, or 0 when the
 * byte at p starts no code point and is to be skipped.
 */
inline int decode(const Byte* p, const Byte* end, int* cp) {
    const Byte lead = p[0];
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    }
    const int len = lead >= 0xf8 ? 0 : lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 0;
    if (len == 0 || len > end - p)
        return 0;
    int v = lead & (0x7f >> len);
    for (int i = 1; i < len; ++i)
        v = (v << 6) | (p[i] & 0x3f);
    *cp = v;
    return len;
}

/** Bytes the UTF-8 form of cp takes; 0 for a negative or too large code point. */
inline int encodedSize(int cp) {
    return cp < 0 || cp >= 0x200000 ? 0 : cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

/** Writes the encodedSize(cp) > 0 bytes of cp at p. */
inline void encode(Byte* p, int cp, int len) {
    static const Byte LEAD[5] = {0, 0, 0xc0, 0xe0, 0xf0};
    if (len == 1) {
        p[0] = static_cast<Byte>(cp);
        return;
    }
    for (int i = len - 1; i > 0; --i, cp >>= 6)
        p[i] = static_cast<Byte>(0x80 | (cp & 0x3f));
    p[0] = static_cast<Byte>(LEAD[len] | cp);
}

/** The number of ASCII bytes from p on, tested eight at a time. */
inline long asciiRun(const Byte* p, const Byte* end) {
    const Byte* q = p;
    for (; end - q >= 8; q += 8) {
        uint64_t word;
        std::memcpy(&word, q, 8);
        if (word & 0x8080808080808080ull)
            break;
    }
    while (q < end && *q < 0x80)
        ++q;
    return q - p;
}

/**
 * Walks [p, end): ascii(run, length) for each run of ASCII bytes, codePoint(cp)
 * for each other decoded code point, skipping undecodable bytes one at a
 * time. Either callback returns false to stop the walk.
 */
template <class Ascii, class CodePoint>
void walk(const Byte* p, const Byte* end, Ascii ascii, CodePoint codePoint) {
    while (p < end) {
        const long run = asciiRun(p, end);
        if (run > 0) {
            if (!ascii(p, run))
                return;
            p += run;
            continue;
        }
        int cp = 0;
        const int used = decode(p, end, &cp);
        if (used == 0) {
            ++p;
            continue;
        }
        if (!codePoint(cp))
            return;
        p += used;
    }
}

} // namespace utf8
} // namespace lang

#endif
