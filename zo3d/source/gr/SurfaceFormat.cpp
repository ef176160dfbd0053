/*
 * Describes surface formats by a table of bits per pixel and channel masks, and sizes and converts
 * pixel data between them. copyPixels copies equal types byte for byte; otherwise a PixelConverter
 * works out both channel layouts once and converts each run by one of four paths: a compile-time
 * pair, vectorised where SSE2 is available; a packed run between whole-byte integer layouts; a
 * palette-source lookup; or a per-pixel path through 8-bit channels or floats, with a
 * nearest-entry search for palette destinations. DXT and ETC1 sources are decoded one pixel at a
 * time and fed through the same converter, and getPixel reads a single pixel that way as RGBA
 * floats.
 */
#include <gr/SurfaceFormat.h>

#include "CompressedBlocks.h"
#include "HalfFloat.h"

#include <gr/GraphicsException.h>
#include <lang/Format.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <type_traits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gr {

typedef SurfaceFormat SF;

// One row per type, in type order: bits per pixel, then the red, green, blue and alpha masks of a
// pixel read as a little-endian integer. Rows without masks (palette indices, block-compressed,
// float and depth formats) give the integer conversion no channels, and the DXT rows have 0 bits
// because their size is worked out per block.
constexpr SurfaceFormatDesc FORMATDESC[SF::SURFACEFORMAT_COUNT] = {
    {SF::UNKNOWN, 0, {0, 0, 0, 0}},
    {SF::R8G8B8, 24, {0xFF0000, 0xFF00, 0xFF, 0}},
    {SF::B8G8R8, 24, {0xFF, 0xFF00, 0xFF0000, 0}},
    {SF::A8R8G8B8, 32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
    {SF::X8R8G8B8, 32, {0xFF0000, 0xFF00, 0xFF, 0}},
    {SF::X8B8G8R8, 32, {0xFF, 0xFF00, 0xFF0000, 0}},
    {SF::A8B8G8R8, 32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}},
    {SF::R5G6B5, 16, {0xF800, 0x7E0, 0x1F, 0}},
    {SF::R5G5B5, 16, {0x7C00, 0x3E0, 0x1F, 0}},
    {SF::R6G6B6, 32, {0x3F000, 0xFC0, 0x3F, 0}},
    {SF::P4, 4, {0, 0, 0, 0}},
    {SF::P8, 8, {0, 0, 0, 0}},
    {SF::L8, 8, {0xFF, 0xFF, 0xFF, 0}},
    {SF::A8L8, 16, {0xFF, 0xFF, 0xFF, 0xFF00}},
    {SF::A1R5G5B5, 16, {0x7C00, 0x3E0, 0x1F, 0x8000}},
    {SF::X4R4G4B4, 16, {0xF00, 0xF0, 0xF, 0}},
    {SF::A4R4G4B4, 16, {0xF00, 0xF0, 0xF, 0xF000}},
    {SF::A4B4G4R4, 16, {0xF, 0xF0, 0xF00, 0xF000}},
    {SF::R4G4B4A4, 16, {0xF000, 0xF00, 0xF0, 0xF}},
    {SF::A1B5G5R5, 16, {0x1F, 0x3E0, 0x7C00, 0x8000}},
    {SF::R5G5B5A1, 16, {0xF800, 0x7C0, 0x3E, 0x1}},
    {SF::R3G3B2, 8, {0xE0, 0x1C, 0x3, 0}},
    {SF::R3G2B3, 8, {0xE0, 0x18, 0x7, 0}},
    {SF::A8, 8, {0, 0, 0, 0xFF}},
    {SF::A8R3G3B2, 16, {0xE0, 0x1C, 0x3, 0xFF00}},
    {SF::A8R3G2B3, 16, {0xE0, 0x18, 0x7, 0xFF00}},
    {SF::DXT1, 0, {0, 0, 0, 0}},
    {SF::DXT3, 0, {0, 0, 0, 0}},
    {SF::DXT5, 0, {0, 0, 0, 0}},
    {SF::RGB_PVRTC_GL_2BPP, 2, {0, 0, 0, 0}},
    {SF::RGBA_PVRTC_GL_2BPP, 2, {0, 0, 0, 0}},
    {SF::RGB_PVRTC_GL_4BPP, 4, {0, 0, 0, 0}},
    {SF::RGBA_PVRTC_GL_4BPP, 4, {0, 0, 0, 0}},
    {SF::ETC1_RGB_4BPP, 4, {0, 0, 0, 0}},
    {SF::R16F, 16, {0, 0, 0, 0}},
    {SF::G16R16F, 32, {0, 0, 0, 0}},
    {SF::A16B16G16R16F, 64, {0, 0, 0, 0}},
    {SF::R32F, 32, {0, 0, 0, 0}},
    {SF::G32R32F, 64, {0, 0, 0, 0}},
    {SF::A32B32G32R32F, 128, {0, 0, 0, 0}},
    {SF::D32, 32, {0, 0, 0, 0}},
    {SF::D24, 24, {0, 0, 0, 0}},
    {SF::D16, 16, {0, 0, 0, 0}},
    {SF::D24S8, 32, {0, 0, 0, 0}},
};

// Names in type order, used by toString and by the name constructor, which skips UNKNOWN.
constexpr const char* FORMAT_NAMES[SF::SURFACEFORMAT_COUNT] = {
    "UNKNOWN",
    "R8G8B8",
    "B8G8R8",
    "A8R8G8B8",
    "X8R8G8B8",
    "X8B8G8R8",
    "A8B8G8R8",
    "R5G6B5",
    "R5G5B5",
    "R6G6B6",
    "P4",
    "P8",
    "L8",
    "A8L8",
    "A1R5G5B5",
    "X4R4G4B4",
    "A4R4G4B4",
    "A4B4G4R4",
    "R4G4B4A4",
    "A1B5G5R5",
    "R5G5B5A1",
    "R3G3B2",
    "R3G2B3",
    "A8",
    "A8R3G3B2",
    "A8R3G2B3",
    "DXT1",
    "DXT3",
    "DXT5",
    "RGB_PVRTC_GL_2BPP",
    "RGBA_PVRTC_GL_2BPP",
    "RGB_PVRTC_GL_4BPP",
    "RGBA_PVRTC_GL_4BPP",
    "ETC1_RGB_4BPP",
    "R16F",
    "G16R16F",
    "A16B16G16R16F",
    "R32F",
    "G32R32F",
    "A32B32G32R32F",
    "D32",
    "D24",
    "D16",
    "D24S8",
};

// For each float type, in type order from R16F: bits per component and, for red, green, blue and
// alpha, the index of that channel's component in the pixel, or -1 when it is absent. Example:
// G16R16F has red at component 0 (byte 0) and green at component 1 (byte 2).
constexpr SurfaceFormatHdrInfo HDR_INFO[6] = {
    {SF::R16F, 16, {0, -1, -1, -1}},
    {SF::G16R16F, 16, {0, 1, -1, -1}},
    {SF::A16B16G16R16F, 16, {0, 1, 2, 3}},
    {SF::R32F, 32, {0, -1, -1, -1}},
    {SF::G32R32F, 32, {0, 1, -1, -1}},
    {SF::A32B32G32R32F, 32, {0, 1, 2, 3}},
};

namespace {

// Checked at compile time, so reordering the enum or one table without the others fails the build
// instead of converting with the wrong row.
constexpr bool rowsMatchTypes() {
    for (int i = 0; i < SF::SURFACEFORMAT_COUNT; ++i)
        if (FORMATDESC[i].type != i)
            return false;
    for (int i = 0; i < 6; ++i)
        if (HDR_INFO[i].type != SF::R16F + i)
            return false;
    return true;
}
static_assert(rowsMatchTypes(), "table rows must be indexed by their type");

const float BYTE_TO_UNIT = 1.0f / 255.0f;
// The shift lowestBit gives an empty mask; the code that shifts by a layout's shift checks the
// mask first.
const int NO_SHIFT = 32;

// Relies on the compressed types being contiguous from DXT1 to ETC1_RGB_4BPP, which the asserted
// table order mirrors.
bool isCompressed(int t) {
    return t >= SF::DXT1 && t <= SF::ETC1_RGB_4BPP;
}

bool isDXT(int t) {
    return t >= SF::DXT1 && t <= SF::DXT5;
}

// R16F to A32B32G32R32F; the depth types after them do not count as float here.
bool isFloat(int t) {
    return t >= SF::R16F && t <= SF::A32B32G32R32F;
}

bool isPalettized(int t) {
    return t == SF::P4 || t == SF::P8;
}

// Only for float types: the index is t - R16F, so any other type lies outside HDR_INFO.
const SurfaceFormatHdrInfo& hdrInfo(int t) {
    return HDR_INFO[t - SF::R16F];
}

// Each step clears the lowest set bit. Example: 0xF800 takes 5 steps.
constexpr int bitCount(uint32_t v) {
    int n = 0;
    for (; v != 0; v &= v - 1)
        ++n;
    return n;
}

// Example: 0x7E0 gives 5, and 0 gives NO_SHIFT.
constexpr int lowestBit(uint32_t v) {
    if (v == 0)
        return NO_SHIFT;
    int n = 0;
    for (; (v & 1) == 0; v >>= 1)
        ++n;
    return n;
}

/** A pixel of 8 (or fewer), 16, 24 or 32 bits as a little-endian integer. */
uint32_t readPixel(const uint8_t* p, int bits) {
    // Widths of 8 and below, such as 4, read the whole byte, and picking the nibble is left to the
    // caller. A width of 0 reads nothing.
    switch (bits) {
    case 0: return 0;
    case 16: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    case 24: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    case 32: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    default: return p[0];
    }
}

/** Writes bits (32, 24, 16, 8 or a 4-bit nibble at bit offset 0 or 4) of v; other widths write nothing. */
void writePixel(uint8_t* p, int bitOffset, int bits, uint32_t v) {
    switch (bits) {
    case 32: p[3] = uint8_t(v >> 24); [[fallthrough]];
    case 24: p[2] = uint8_t(v >> 16); [[fallthrough]];
    case 16: p[1] = uint8_t(v >> 8); [[fallthrough]];
    case 8: p[0] = uint8_t(v); break;
    case 4:
        // Bit offset 0 is the high nibble and any other offset the low one, so the first of two
        // pixels in a byte sits high; the other nibble is kept.
        p[0] = bitOffset == 0 ? uint8_t((p[0] & 0x0F) | (v & 0xF) << 4) : uint8_t((p[0] & 0xF0) | (v & 0xF));
        break;
    default: break;
    }
}

float readComponent(const uint8_t* p, int bits) {
    // 16-bit components are halves; any other width is read as the bits of a 32-bit float.
    if (bits == 16)
        return halfToFloat(uint16_t(readPixel(p, 16)));
    uint32_t u = readPixel(p, 32);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

void writeComponent(uint8_t* p, int bits, float f) {
    if (bits == 16) {
        writePixel(p, 0, 16, floatToHalf(f));
        return;
    }
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    writePixel(p, 0, 32, u);
}

/** Clamped to 0..1 and scaled to a byte by truncation; NaN gives 0. */
uint32_t unitToByte(float f) {
    // The negated test lets NaN, which fails every comparison, land here with the negatives.
    if (!(f >= 0.0f))
        return 0;
    if (f > 1.0f)
        return 255;
    // Truncation: 0.5 gives 127 and 0.999 gives 254, so only 1.0 reaches 255.
    return uint32_t(f * 255.0f);
}

/** Masks, shifts and bit counts of one colour format, worked out once per conversion. */
struct ChannelLayout {
    // Channel masks in red, green, blue, alpha order.
    uint32_t mask[4];
    // Position of each mask's lowest bit, NO_SHIFT for an empty mask.
    int shift[4];
    // Width of each channel in bits.
    int bits[4];

    constexpr ChannelLayout(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha)
        : mask{red, green, blue, alpha}, shift{}, bits{} {
        for (int ch = 0; ch < 4; ++ch) {
            shift[ch] = lowestBit(mask[ch]);
            bits[ch] = bitCount(mask[ch]);
        }
    }

    explicit ChannelLayout(const SurfaceFormat& f)
        : ChannelLayout(f.getChannelMask(0), f.getChannelMask(1), f.getChannelMask(2), f.getChannelMask(3)) {}

    /** The channel widened to 8 bits with zero low bits; 0 when the layout lacks it. */
    uint32_t widen(uint32_t colour, int ch) const {
        if (mask[ch] == 0)
            return 0;
        // Every channel in the table has at most 8 bits, which 8 - bits relies on. Example: R5G6B5
        // green has mask 0x7E0, shift 5 and 6 bits; a full green gives 63 << 2 = 252, with the low
        // bits zero rather than repeated.
        return ((colour & mask[ch]) >> shift[ch]) << (8 - bits[ch]);
    }

    void widenAll(uint32_t colour, uint32_t* c8) const {
        for (int ch = 0; ch < 4; ++ch)
            c8[ch] = widen(colour, ch);
    }
};

/** A destination palette with every entry widened to four 8-bit channels once per conversion. */
class NearestEntrySearch {
public:
    // Entries are read as whole-byte pixels of the palette format; with 0 entries nothing is read,
    // and at most 256 fit m_c8.
    NearestEntrySearch(const SurfaceFormat& format, const void* data, int entries) : m_entries(entries) {
        ChannelLayout layout(format);
        int bits = format.bitsPerPixel();
        const uint8_t* p = static_cast<const uint8_t*>(data);
        for (int i = 0; i < entries; ++i) {
            uint32_t c8[4];
            layout.widenAll(readPixel(p + ptrdiff_t(i) * (bits / 8), bits), c8);
            for (int ch = 0; ch < 4; ++ch)
                m_c8[i][ch] = uint8_t(c8[ch]);
        }
    }

    /** The first entry with the smallest squared distance; an exact match ends the search. */
    int nearest(const uint32_t* c8) const {
        int best = 0;
        // Above the largest possible sum, 4 x 255^2 = 260100, so the first entry examined always
        // becomes the best.
        int bestSum = 0x40000000;
        // Stops as soon as a distance of 0 is found; with no entries the result is 0.
        for (int i = 0; i < m_entries && bestSum != 0; ++i) {
            int sum = 0;
            for (int ch = 0; ch < 4; ++ch) {
                int d = int(m_c8[i][ch]) - int(c8[ch]);
                sum += d * d;
            }
            if (sum < bestSum) {
                bestSum = sum;
                best = i;
            }
        }
        return best;
    }

private:
    // Four 8-bit channels per entry, room for a full P8 palette.
    uint8_t m_c8[256][4];
    int m_entries;
};

/**
 * How one destination channel is filled: its bits cleared (keep), then
 * either all ones (fill, when the source lacks the channel) or the source
 * bits moved into place. Widening to 8 bits and narrowing to the destination
 * width fold into one move: the source bits that narrowing would drop are
 * masked off up front, and the rest shift by the net distance, done as a
 * left shift by up and a right shift by down (one of them 0), so that
 * there is no branch per pixel.
 */
struct ChannelOp {
    // Clears the destination channel's bits before it is written.
    uint32_t keep;
    // All ones for a channel the source lacks, else 0. Example: alpha becomes 0xFF000000 when
    // converting R5G6B5 to A8R8G8B8.
    uint32_t fill;
    // The source channel's bits that survive narrowing; 0 when nothing is moved.
    uint32_t srcMask;
    // The net shift split into a left and a right part, at most one of them non-zero.
    int up;
    int down;
    // Whether the destination has this channel at all.
    bool present;

    // Identity op: keeps every bit and adds none.
    constexpr ChannelOp() : keep(0xFFFFFFFF), fill(0), srcMask(0), up(0), down(0), present(false) {}

    constexpr ChannelOp(const ChannelLayout& dst, const ChannelLayout& src, int ch, bool missing)
        : keep(~dst.mask[ch]), fill(missing ? dst.mask[ch] : 0), srcMask(0), up(0), down(0),
          present(dst.mask[ch] != 0) {
        // Nothing to move: the channel is absent from the destination, is filled with ones, or,
        // for a source without it that is not marked missing, is cleared to 0.
        if (!present || missing || src.mask[ch] == 0)
            return;
        // Example: A8R8G8B8 red (0xFF0000, shift 16, 8 bits) into R5G6B5 red (0xF800, shift 11, 5
        // bits) gives dropped 3, added 0, srcMask 0xF80000 and distance 11 - 16 - 3 = -8, so down
        // 8 maps 0xF80000 onto 0xF800. The reverse gives dropped 0, added 3, distance 16 + 3 - 11
        // = 8 and up 8, which leaves the low three bits zero.
        int dropped = src.bits[ch] > dst.bits[ch] ? src.bits[ch] - dst.bits[ch] : 0;
        int added = dst.bits[ch] > src.bits[ch] ? dst.bits[ch] - src.bits[ch] : 0;
        // Clears the lowest dropped bits of the source channel; with dropped 0 the mask is
        // unchanged.
        srcMask = src.mask[ch] & ~(((1u << dropped) - 1) << src.shift[ch]);
        const int distance = dst.shift[ch] + added - src.shift[ch] - dropped;
        up = distance > 0 ? distance : 0;
        down = distance < 0 ? -distance : 0;
    }

    constexpr uint32_t apply(uint32_t v, uint32_t colour) const { return (v & keep) | fill | moved(colour); }

    constexpr uint32_t moved(uint32_t colour) const { return ((colour & srcMask) << up) >> down; }
};

/** Integer to integer: bits outside every mask stay set; later channels win where masks overlap. */
constexpr uint32_t packColour(const ChannelOp* ops, uint32_t colour) {
    // Starts from all ones and applies red, green, blue, then alpha. Example: R5G6B5 to X8R8G8B8
    // leaves the unmasked top byte at 0xFF, and an A8 source sets a colour destination's red,
    // green and blue to all ones.
    return ops[3].apply(ops[2].apply(ops[1].apply(ops[0].apply(0xFFFFFFFF, colour), colour), colour), colour);
}

typedef void (*PackedRun)(const ChannelOp* ops, uint8_t* dst, const uint8_t* src, int count);

/** A run between whole-byte integer layouts, the widths fixed at compile time and the ops held locally. */
template <int SrcBits, int DstBits>
void packedRun(const ChannelOp* opsIn, uint8_t* dst, const uint8_t* src, int count) {
    // The ops are copied to locals because writes through the uint8_t destination may alias any
    // object, which would otherwise force the ops to be reloaded after every pixel.
    ChannelOp ops[4];
    std::copy(opsIn, opsIn + 4, ops);
    for (int i = 0; i < count; ++i, src += SrcBits / 8, dst += DstBits / 8)
        writePixel(dst, 0, DstBits, packColour(ops, readPixel(src, SrcBits)));
}

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "fixed runs load pixels as native integers");

/** A little-endian pixel of Bits = 16, 24 or 32 as one load the compiler can vectorise. */
template <int Bits>
uint32_t loadPixel(const uint8_t* p) {
    // 24-bit pixels have no native word and go through readPixel.
    if (Bits == 24)
        return readPixel(p, 24);
    typedef typename std::conditional<Bits == 16, uint16_t, uint32_t>::type Word;
    Word v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <int Bits>
void storePixel(uint8_t* p, uint32_t v) {
    if (Bits == 24) {
        writePixel(p, 0, 24, v);
        return;
    }
    typedef typename std::conditional<Bits == 16, uint16_t, uint32_t>::type Word;
    const Word w = Word(v);
    std::memcpy(p, &w, sizeof w);
}

#ifdef __SSE2__
/** FixedOps::pack on four pixels at once. */
template <class Ops>
__m128i packFour(__m128i colour) {
    // Starts from BASE, which already holds the fills and the ones outside every mask; with the
    // channels apart, ORing in each moved channel equals packColour.
    __m128i v = _mm_set1_epi32(int(Ops::BASE));
    for (const ChannelOp& op : Ops::OPS) {
        // A channel with nothing to move adds no bits.
        if (op.srcMask == 0)
            continue;
        const __m128i bits = _mm_and_si128(colour, _mm_set1_epi32(int(op.srcMask)));
        // An up of 0 means a right shift by down, which may itself be 0.
        v = _mm_or_si128(v, op.up ? _mm_slli_epi32(bits, op.up) : _mm_srli_epi32(bits, op.down));
    }
    return v;
}

/** Eight 16- or 32-bit pixels widened to two vectors of four. */
template <int Bits>
void loadEight(const uint8_t* p, __m128i* lo, __m128i* hi) {
    // 32-bit: two unaligned 16-byte loads of four pixels each.
    if (Bits == 32) {
        *lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        *hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        return;
    }
    // 16-bit: one load of eight words, each zero-extended into a 32-bit lane.
    const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    *lo = _mm_unpacklo_epi16(words, _mm_setzero_si128());
    *hi = _mm_unpackhi_epi16(words, _mm_setzero_si128());
}

/** Eight pixels stored as 32 bits or as the low 16 bits of each lane. */
template <int Bits>
void storeEight(uint8_t* p, __m128i lo, __m128i hi) {
    if (Bits == 32) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 16), hi);
        return;
    }
    // Sign-extending the low halves first makes the saturating pack exact.
    lo = _mm_srai_epi32(_mm_slli_epi32(lo, 16), 16);
    hi = _mm_srai_epi32(_mm_slli_epi32(hi, 16), 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(lo, hi));
}
#endif

/** Four 24-bit pixels from the three words they fill. */
void loadFour24(const uint8_t* p, uint32_t* px) {
    // Reads 12 bytes as three little-endian words of 3-byte pixels: pixel 1 is the top byte of
    // w[0] and the low two bytes of w[1], pixel 2 the top two bytes of w[1] and the low byte of
    // w[2], and pixel 3 the top three bytes of w[2].
    uint32_t w[3];
    std::memcpy(w, p, 12);
    px[0] = w[0] & 0xFFFFFF;
    px[1] = (w[0] >> 24 | w[1] << 8) & 0xFFFFFF;
    px[2] = (w[1] >> 16 | w[2] << 16) & 0xFFFFFF;
    px[3] = w[2] >> 8;
}

constexpr ChannelLayout layoutOf(SF::SurfaceFormatType t) {
    return ChannelLayout(FORMATDESC[t].masks[0], FORMATDESC[t].masks[1], FORMATDESC[t].masks[2], FORMATDESC[t].masks[3]);
}

/** Each channel lands inside its own destination bits, and no two channels share any. */
constexpr bool channelsStayApart(const ChannelLayout& dst, const ChannelOp* ops) {
    for (int ch = 0; ch < 4; ++ch) {
        // moved on all ones gives every bit the channel can produce, and these must lie within the
        // channel's own destination mask.
        if (ops[ch].moved(0xFFFFFFFF) & ~dst.mask[ch])
            return false;
        for (int other = ch + 1; other < 4; ++other) {
            if (dst.mask[ch] & dst.mask[other])
                return false;
        }
    }
    return true;
}

/**
 * The ops of packedRun for a pair of integer layouts, worked out at compile
 * time. With the channels apart, packColour is the result for colour 0 with
 * each channel's moved bits added.
 */
template <SF::SurfaceFormatType Src, SF::SurfaceFormatType Dst>
struct FixedOps {
    static constexpr ChannelLayout SRC = layoutOf(Src);
    static constexpr ChannelLayout DST = layoutOf(Dst);
    // missing is set exactly where the source has no mask, as PixelConverter does for integer
    // sources, so these ops equal the ones fixedRun is passed and ignores.
    static constexpr ChannelOp OPS[4] = {
        ChannelOp(DST, SRC, 0, SRC.mask[0] == 0), ChannelOp(DST, SRC, 1, SRC.mask[1] == 0),
        ChannelOp(DST, SRC, 2, SRC.mask[2] == 0), ChannelOp(DST, SRC, 3, SRC.mask[3] == 0)};
    // packColour of colour 0: ones outside every destination mask plus the fill of each missing
    // channel.
    static constexpr uint32_t BASE = packColour(OPS, 0);
    static_assert(channelsStayApart(DST, OPS), "a fixed pair needs channels apart");

    static uint32_t pack(uint32_t colour) {
        return BASE | OPS[0].moved(colour) | OPS[1].moved(colour) | OPS[2].moved(colour) | OPS[3].moved(colour);
    }
};

/**
 * packedRun for one common pair: the same ops with every mask and shift a
 * constant, so the compiler folds them and vectorises the loop.
 */
template <SF::SurfaceFormatType Src, SF::SurfaceFormatType Dst>
void fixedRun(const ChannelOp*, uint8_t* dst, const uint8_t* src, int count) {
    // Constant widths, so the branches below are resolved at compile time.
    const int srcBits = FORMATDESC[Src].bitsPerPixel;
    const int dstBits = FORMATDESC[Dst].bitsPerPixel;
    int i = 0;
#ifdef __SSE2__
    // The vector path takes 16- and 32-bit layouts only, eight pixels per step; the leftovers go
    // to the loop at the end.
    if (srcBits != 24 && dstBits != 24) {
        for (; i + 8 <= count; i += 8) {
            __m128i lo, hi;
            loadEight<srcBits>(src + ptrdiff_t(i) * (srcBits / 8), &lo, &hi);
            storeEight<dstBits>(dst + ptrdiff_t(i) * (dstBits / 8), packFour<FixedOps<Src, Dst>>(lo),
                                packFour<FixedOps<Src, Dst>>(hi));
        }
    }
#endif
    // 24-bit sources go four pixels (12 bytes) at a time; a 24-bit destination with any other
    // source uses only the loop at the end.
    if (srcBits == 24) {
        for (; i + 4 <= count; i += 4) {
            uint32_t px[4];
            loadFour24(src + ptrdiff_t(i) * 3, px);
            for (int k = 0; k < 4; ++k)
                storePixel<dstBits>(dst + ptrdiff_t(i + k) * (dstBits / 8), FixedOps<Src, Dst>::pack(px[k]));
        }
    }
    // Converts what remains: fewer than eight (or four) pixels, or every pixel when no block loop
    // applied.
    for (; i < count; ++i)
        storePixel<dstBits>(dst + ptrdiff_t(i) * (dstBits / 8),
                            FixedOps<Src, Dst>::pack(loadPixel<srcBits>(src + ptrdiff_t(i) * (srcBits / 8))));
}

// A source type, a destination type and the run converting between them.
struct FixedPair {
    SF::SurfaceFormatType src;
    SF::SurfaceFormatType dst;
    PackedRun run;
};

template <SF::SurfaceFormatType Src, SF::SurfaceFormatType Dst>
constexpr FixedPair fixedPair() {
    return {Src, Dst, fixedRun<Src, Dst>};
}

/** The pairs texture uploads and image readers convert most. */
const FixedPair FIXED_PAIRS[] = {
    fixedPair<SF::A8R8G8B8, SF::A8B8G8R8>(), fixedPair<SF::A8B8G8R8, SF::A8R8G8B8>(),
    fixedPair<SF::A8R8G8B8, SF::R5G6B5>(),   fixedPair<SF::R5G6B5, SF::A8R8G8B8>(),
    fixedPair<SF::A8R8G8B8, SF::A4R4G4B4>(), fixedPair<SF::A4R4G4B4, SF::A8R8G8B8>(),
    fixedPair<SF::A8R8G8B8, SF::R4G4B4A4>(), fixedPair<SF::R4G4B4A4, SF::A8R8G8B8>(),
    fixedPair<SF::A8R8G8B8, SF::A1R5G5B5>(), fixedPair<SF::A1R5G5B5, SF::A8R8G8B8>(),
    fixedPair<SF::A8R8G8B8, SF::R5G5B5A1>(), fixedPair<SF::R5G5B5A1, SF::A8R8G8B8>(),
    fixedPair<SF::R8G8B8, SF::A8R8G8B8>(),   fixedPair<SF::B8G8R8, SF::A8R8G8B8>(),
    fixedPair<SF::R8G8B8, SF::A8B8G8R8>(),   fixedPair<SF::X8R8G8B8, SF::A8R8G8B8>(),
};

// Picks the packedRun instance for a destination width; any width other than 8, 16 and 24 uses 32,
// and callers pass only whole-byte widths.
template <int SrcBits>
PackedRun packedRunTo(int dstBits) {
    switch (dstBits) {
    case 8: return packedRun<SrcBits, 8>;
    case 16: return packedRun<SrcBits, 16>;
    case 24: return packedRun<SrcBits, 24>;
    default: return packedRun<SrcBits, 32>;
    }
}

// A listed fixed pair if there is one, else the generic run for the two widths. Only called for
// integer layouts of 8, 16, 24 or 32 bits.
PackedRun packedRunFor(SF::SurfaceFormatType src, SF::SurfaceFormatType dst) {
    for (const FixedPair& pair : FIXED_PAIRS) {
        if (pair.src == src && pair.dst == dst)
            return pair.run;
    }
    const int dstBits = FORMATDESC[dst].bitsPerPixel;
    switch (FORMATDESC[src].bitsPerPixel) {
    case 8: return packedRunTo<8>(dstBits);
    case 16: return packedRunTo<16>(dstBits);
    case 24: return packedRunTo<24>(dstBits);
    default: return packedRunTo<32>(dstBits);
    }
}

/** Converts runs between two layouts, neither compressed, with the layouts prepared once. */
class PixelConverter {
public:
    // The initialisers use earlier members (m_dstPalette before m_dstLayout and m_dstEntries),
    // which relies on the fields' declaration order; reordering the fields would read them
    // uninitialised. For palettized types the channel layout comes from the palette format, since
    // the pixels themselves are indices.
    PixelConverter(const SurfaceFormat& dst, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                   const SurfaceFormat& src, const SurfaceFormat& srcPaletteFormat, const void* srcPalette)
        : m_dstType(dst.type()), m_srcType(src.type()), m_dstBits(dst.bitsPerPixel()), m_srcBits(src.bitsPerPixel()),
          m_dstFloat(isFloat(dst.type())), m_srcFloat(isFloat(src.type())),
          m_dstPalette(usedPalette(dst, dstPalette)), m_srcPalette(usedPalette(src, srcPalette)),
          m_dstLayout(m_dstPalette ? dstPaletteFormat : dst), m_srcLayout(m_srcPalette ? srcPaletteFormat : src),
          m_srcPaletteBits(srcPaletteFormat.bitsPerPixel()),
          m_dstEntries(dstPaletteFormat, m_dstPalette, m_dstPalette ? dst.paletteEntries() : 0), m_run(nullptr) {
        // A channel the destination lacks gets an op that changes nothing, so every pixel runs the same four steps.
        for (int ch = 0; ch < 4; ++ch)
            m_ops[ch] = ChannelOp(m_dstLayout, m_srcLayout, ch, !m_srcFloat && m_srcLayout.mask[ch] == 0);
        // A destination takes packed integers only when it is neither float nor palettized and its
        // pixels are whole bytes.
        bool integerDst = !m_dstFloat && !m_dstPalette && isWholeBytes(m_dstBits);
        // Both sides whole-byte integers: the packed run is used, a fixed pair when one is listed.
        if (integerDst && !m_srcFloat && !m_srcPalette && isWholeBytes(m_srcBits))
            m_run = packedRunFor(m_srcType, m_dstType);
        // A palette source into an integer destination goes through the cached entry paths.
        m_indexed = integerDst && m_srcPalette;
    }

    // Checked in order: a packed run, then P8 into 32 bits, then other palette sources, and
    // anything else pixel by pixel.
    void convert(uint8_t* dst, const uint8_t* src, int count) const {
        if (m_run)
            m_run(m_ops, dst, src, count);
        else if (m_indexed && m_srcType == SF::P8 && m_dstBits == 32)
            convertP8To32(dst, src, count);
        else if (m_indexed)
            convertIndexed(dst, src, count);
        else
            convertGeneric(dst, src, count);
    }

private:
    SF::SurfaceFormatType m_dstType;
    SF::SurfaceFormatType m_srcType;
    int m_dstBits;
    int m_srcBits;
    bool m_dstFloat;
    bool m_srcFloat;
    const void* m_dstPalette;
    const void* m_srcPalette;
    ChannelLayout m_dstLayout;
    ChannelLayout m_srcLayout;
    int m_srcPaletteBits;
    NearestEntrySearch m_dstEntries;
    ChannelOp m_ops[4];
    PackedRun m_run; // set for two whole-byte integer layouts
    bool m_indexed;  // palette source, whole-byte integer destination

    // A palette pointer passed with a type other than P4 or P8 is ignored.
    static const void* usedPalette(const SurfaceFormat& f, const void* palette) {
        return isPalettized(f.type()) ? palette : nullptr;
    }

    static bool isWholeBytes(int bits) {
        return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    }

    /** Float source to integer: every channel takes its clamped byte. */
    uint32_t packBytes(const uint32_t* c8) const {
        // Float source into an integer destination: each present channel takes the top bits of its
        // clamped byte, and ones stay outside every mask. Example: a byte of 200 into a 5-bit
        // channel gives 200 >> 3 = 25.
        uint32_t v = 0xFFFFFFFF;
        for (int ch = 0; ch < 4; ++ch) {
            if (m_ops[ch].present)
                v = (v & m_ops[ch].keep) | ((c8[ch] >> (8 - m_dstLayout.bits[ch])) << m_dstLayout.shift[ch]);
        }
        return v;
    }

    int sourceIndex(const uint8_t* src, int bitOffset) const {
        // Only reached for P4 or P8 sources; not P4 means a whole-byte P8 index, and for P4 offset
        // 0 is the high nibble, as in writePixel.
        if (m_srcType != SF::P4)
            return src[0];
        return bitOffset == 0 ? src[0] >> 4 : src[0] & 15;
    }

    const uint8_t* paletteEntry(int index) const {
        // Entries are whole-byte pixels of the palette format.
        return static_cast<const uint8_t*>(m_srcPalette) + index * (m_srcPaletteBits / 8);
    }

    /** Each palette entry is converted once, on first use, so a short palette is never read past its used entries. */
    void convertIndexed(uint8_t* dst, const uint8_t* src, int count) const {
        // A cache for this call only; known marks which of the 256 possible indices have been
        // converted.
        uint32_t cache[256];
        bool known[256] = {};
        int dstBytes = m_dstBits / 8;
        size_t srcBit = 0;
        // The source advances 4 or 8 bits per pixel, so P4 pixels alternate between the high and
        // low nibble of each byte.
        for (int i = 0; i < count; ++i, srcBit += size_t(m_srcBits), dst += dstBytes) {
            int index = sourceIndex(src + srcBit / 8, int(srcBit % 8));
            if (!known[index]) {
                cache[index] = entryColour(index);
                known[index] = true;
            }
            writePixel(dst, 0, m_dstBits, cache[index]);
        }
    }

    uint32_t entryColour(int index) const {
        // The entry is read as a pixel of the palette format and packed through the same ops as an
        // integer run.
        return packColour(m_ops, readPixel(paletteEntry(index), m_srcPaletteBits));
    }

    /**
     * convertIndexed for the common case, with the widths fixed and the
     * entries up to the highest index used converted up front: the palette
     * holds at least those.
     */
    void convertP8To32(uint8_t* dst, const uint8_t* src, int count) const {
        // Example: a row using indices 3 and 7 converts entries 0 to 7 once each, and every pixel
        // is then a table lookup.
        uint8_t highest = 0;
        for (int i = 0; i < count; ++i)
            highest = std::max(highest, src[i]);
        uint32_t cache[256];
        for (int index = 0; index <= highest; ++index)
            cache[index] = entryColour(index);
        for (int i = 0; i < count; ++i)
            storePixel<32>(dst + ptrdiff_t(i) * 4, cache[src[i]]);
    }

    void convertGeneric(uint8_t* dst, const uint8_t* src, int count) const {
        // Bit cursors let 4-bit types on either side share this loop with whole-byte ones.
        size_t dstBit = 0;
        size_t srcBit = 0;
        for (int i = 0; i < count; ++i, dstBit += size_t(m_dstBits), srcBit += size_t(m_srcBits))
            convertPixel(dst + dstBit / 8, int(dstBit % 8), src + srcBit / 8, int(srcBit % 8));
    }

    void convertPixel(uint8_t* dst, int dstBitOffset, const uint8_t* src, int srcBitOffset) const {
        uint32_t c8[4];
        // Float source: the channels are read as floats; a float destination takes them unclamped,
        // any other takes each clamped to a byte, then either the nearest palette entry or packed
        // bits.
        if (m_srcFloat) {
            float unit[4];
            readFloat(src, unit);
            if (m_dstFloat) {
                writeFloat(dst, unit);
                return;
            }
            for (int ch = 0; ch < 4; ++ch)
                c8[ch] = unitToByte(unit[ch]);
            writePixel(dst, dstBitOffset, m_dstBits, m_dstPalette ? uint32_t(m_dstEntries.nearest(c8)) : packBytes(c8));
            return;
        }

        // A palette source is resolved to its entry first, so the rest sees an integer colour in
        // the palette format's layout.
        uint32_t colour = m_srcPalette ? readPixel(paletteEntry(sourceIndex(src, srcBitOffset)), m_srcPaletteBits)
                                       : readPixel(src, m_srcBits);
        // Integer destination: the same ops as the packed runs.
        if (!m_dstFloat && !m_dstPalette) {
            writePixel(dst, dstBitOffset, m_dstBits, packColour(m_ops, colour));
            return;
        }
        // Otherwise each channel is widened to 8 bits, and a channel the source lacks widens to 0.
        m_srcLayout.widenAll(colour, c8);
        if (m_dstPalette) {
            writePixel(dst, dstBitOffset, m_dstBits, uint32_t(m_dstEntries.nearest(c8)));
            return;
        }
        // Example: 5-bit red 31 widens to 248 and becomes 248 / 255, about 0.973.
        float unit[4];
        for (int ch = 0; ch < 4; ++ch)
            unit[ch] = float(c8[ch]) * BYTE_TO_UNIT;
        writeFloat(dst, unit);
    }

    void readFloat(const uint8_t* src, float* unit) const {
        const SurfaceFormatHdrInfo& info = hdrInfo(m_srcType);
        for (int ch = 0; ch < 4; ++ch) {
            // k is the channel's component index in the pixel; an absent channel reads as 1 for
            // alpha and 0 otherwise.
            int k = info.components[ch];
            // The component sits k x bitsPerComponent / 8 bytes in, for example 4 bytes for
            // component 1 of a 32-bit type.
            unit[ch] = k >= 0 ? readComponent(src + k * info.bitsPerComponent / 8, info.bitsPerComponent)
                              : (ch == 3 ? 1.0f : 0.0f);
        }
    }

    void writeFloat(uint8_t* dst, const float* unit) const {
        const SurfaceFormatHdrInfo& info = hdrInfo(m_dstType);
        for (int ch = 0; ch < 4; ++ch) {
            int k = info.components[ch];
            // Channels the destination has no component for are dropped.
            if (k >= 0)
                writeComponent(dst + k * info.bitsPerComponent / 8, info.bitsPerComponent, unit[ch]);
        }
    }
};

void throwInvalidSize(int width, int height, const SurfaceFormat& f) {
    lang::throwError(
        GraphicsException(lang::Format("Invalid surface size {0}x{1} for {2}", width, height, f.toString())));
}

/**
 * ETC1 block addressing only holds for sides below 4 or multiples of 4:
 * other sides need more blocks than the memory size counts.
 */
bool etc1SideSupported(int64_t side) {
    // Example: sides 2 and 8 are supported, 6 is not.
    return side < 4 || side % 4 == 0;
}

void checkETC1Size(int width, int height, const SurfaceFormat& f) {
    if (!etc1SideSupported(width) || !etc1SideSupported(height))
        throwInvalidSize(width, height, f);
}

/** Rounded up, so that a surface narrower than 4 pixels still has one block per row. */
int etc1BlocksPerRow(int64_t width) {
    // Example: widths 1 to 4 give 1 block, and 8 gives 2.
    return int((width + 3) / 4);
}

} // namespace

// Scans every row and keeps the last match, so when rows share bits and masks the later type wins;
// no match leaves UNKNOWN. Example: 32 bits with all masks 0 matches G16R16F, R32F, D32 and D24S8,
// and gives D24S8.
SurfaceFormat::SurfaceFormat(int bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                             uint32_t alphaMask)
    : m_type(UNKNOWN) {
    for (const SurfaceFormatDesc& row : FORMATDESC) {
        if (row.bitsPerPixel == bitsPerPixel && row.masks[0] == redMask && row.masks[1] == greenMask &&
            row.masks[2] == blueMask && row.masks[3] == alphaMask)
            m_type = row.type;
    }
}

SurfaceFormat::SurfaceFormat(const char* name) : m_type(UNKNOWN) {
    // Starts at 1, so "UNKNOWN" is not accepted by name; a null name skips the search and reaches
    // the exception.
    for (int i = 1; name && i < SURFACEFORMAT_COUNT; ++i) {
        if (std::strcmp(FORMAT_NAMES[i], name) == 0) {
            m_type = SurfaceFormatType(i);
            return;
        }
    }
    lang::throwError(GraphicsException(lang::Format("Unknown surface format: {0}", name)));
}

int SurfaceFormat::bitsPerPixel() const {
    // 0 for UNKNOWN and the DXT types, whose sizes come from getMemoryUsage.
    return FORMATDESC[m_type].bitsPerPixel;
}

bool SurfaceFormat::hasAlpha() const {
    switch (m_type) {
    case DXT1:
    case DXT3:
    case DXT5:
    case RGBA_PVRTC_GL_2BPP:
    // The DXT types and the RGBA PVRTC ones count as having alpha, though their rows have no alpha
    // mask.
    case RGBA_PVRTC_GL_4BPP: return true;
    default: return FORMATDESC[m_type].masks[3] != 0;
    }
}

uint32_t SurfaceFormat::getChannelMask(int channel) const {
    // Compressed types report no channels; the float and depth rows already have zero masks.
    if (channel < 0 || channel > 3 || isCompressed(m_type))
        return 0;
    return FORMATDESC[m_type].masks[channel];
}

// Example: green of R5G6B5, mask 0x7E0, gives 6.
int SurfaceFormat::getChannelBitCount(int channel) const {
    return bitCount(getChannelMask(channel));
}

int SurfaceFormat::paletteEntries() const {
    // 16 for P4, 256 for P8, and 0 for every other type.
    return m_type == P8 ? 256 : (m_type == P4 ? 16 : 0);
}

const char* SurfaceFormat::toString() const {
    return FORMAT_NAMES[m_type];
}

int SurfaceFormat::getMemoryUsage(int width, int height) const {
    if (width < 0 || height < 0)
        throwInvalidSize(width, height, *this);
    // Sizes are worked out in 64 bits and checked against INT_MAX at the end.
    int64_t w = width;
    int64_t h = height;
    int64_t bytes;
    switch (m_type) {
    // 8 bytes per 4x4 block: (2w + 6) & ~7 equals 8 x ceil(w / 4). Example 5x5: 16 bytes per block
    // row times 2 block rows gives 32.
    case DXT1: bytes = ((2 * w + 6) & ~int64_t(7)) * ((h + 3) >> 2); break;
    case DXT3:
    // 16 bytes per 4x4 block. Example 5x5: 16 x 2 x 2 = 64.
    case DXT5: bytes = 16 * ((w + 3) / 4) * ((h + 3) / 4); break;
    // n x 2 / 8 and n x 4 / 8 written as n / 4 and n / 2, so the product cannot overflow.
    case RGB_PVRTC_GL_2BPP:
    // At least 16x8 pixels at 2 bits each. Example 4x4: 16 x 8 / 4 = 32 bytes.
    case RGBA_PVRTC_GL_2BPP: bytes = (w < 16 ? 16 : w) * (h < 8 ? 8 : h) / 4; break;
    case RGB_PVRTC_GL_4BPP:
    // At least 8x8 pixels at 4 bits each. Example 4x4: 8 x 8 / 2 = 32 bytes.
    case RGBA_PVRTC_GL_4BPP: bytes = (w < 8 ? 8 : w) * (h < 8 ? 8 : h) / 2; break;
    case ETC1_RGB_4BPP:
        // Unsupported sides throw before sizing; at least 4x4 at 4 bits is counted, so 1x1 takes 8
        // bytes.
        checkETC1Size(width, height, *this);
        bytes = (w < 4 ? 4 : w) * (h < 4 ? 4 : h) / 2;
        break;
    default: {
        int64_t pixels = w * h;
        int bits = bitsPerPixel();
        // Bits per pixel go up to 128, so below INT64_MAX / 128 pixels the product cannot
        // overflow; with 0 bits the result is 0 whatever the size.
        if (bits != 0 && pixels > INT64_MAX / 128)
            throwInvalidSize(width, height, *this);
        bytes = (pixels * bits) >> 3;
        break;
    }
    }
    // A size beyond INT_MAX throws as invalid instead of wrapping.
    if (bytes > INT_MAX)
        throwInvalidSize(width, height, *this);
    return int(bytes);
}

void SurfaceFormat::copyPixels(void* dst, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                               const SurfaceFormat& srcFormat, const void* src, const SurfaceFormat& srcPaletteFormat,
                               const void* srcPalette, int count) const {
    // A zero or negative count writes nothing.
    if (count <= 0)
        return;
    if (m_type == srcFormat.m_type) {
        // Same type: the bytes are copied as they are, so palette indices are kept whatever the
        // two palettes hold.
        std::memcpy(dst, src, size_t(count) * size_t(bitsPerPixel()) / 8);
        return;
    }
    // Between different types, a compressed side is not converted and nothing is written.
    if (isCompressed(m_type) || isCompressed(srcFormat.m_type))
        return;
    // A converter built for this one run; the row overload below builds one for all rows instead.
    PixelConverter converter(*this, dstPaletteFormat, dstPalette, srcFormat, srcPaletteFormat, srcPalette);
    converter.convert(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), count);
}

void SurfaceFormat::copyPixels(void* dst, int dstPitch, const SurfaceFormat& dstPaletteFormat, const void* dstPalette,
                               const SurfaceFormat& srcFormat, const void* src, int srcPitch,
                               const SurfaceFormat& srcPaletteFormat, const void* srcPalette, int width,
                               int height) const {
    uint8_t* dstRow = static_cast<uint8_t*>(dst);
    const uint8_t* srcBytes = static_cast<const uint8_t*>(src);
    SurfaceFormatType srcType = srcFormat.m_type;
    // Uncompressed source: the rows go one by one through the single-run copy, or through one
    // shared converter.
    if (!isCompressed(srcType)) {
        // Equal types, a compressed destination or empty rows need no converter; each row is
        // copied or skipped by the run overload.
        if (width <= 0 || m_type == srcType || isCompressed(m_type)) {
            for (int y = 0; y < height; ++y, dstRow += dstPitch, srcBytes += srcPitch)
                copyPixels(dstRow, dstPaletteFormat, dstPalette, srcFormat, srcBytes, srcPaletteFormat, srcPalette,
                           width);
            return;
        }
        // The layouts are prepared once for all rows.
        PixelConverter converter(*this, dstPaletteFormat, dstPalette, srcFormat, srcPaletteFormat, srcPalette);
        for (int y = 0; y < height; ++y, dstRow += dstPitch, srcBytes += srcPitch)
            converter.convert(dstRow, srcBytes, width);
        return;
    }
    // Only DXT and ETC1 sources can be decoded; any other compressed source writes nothing.
    if (!isDXT(srcType) && srcType != ETC1_RGB_4BPP)
        return;
    // Decoding into a compressed destination writes nothing.
    if (isCompressed(m_type))
        return;
    // ETC1 sides are checked before any block is addressed.
    if (srcType == ETC1_RGB_4BPP)
        checkETC1Size(width, height, srcFormat);

    // Each decoded pixel goes through its own one-pixel run from A8R8G8B8.
    PixelConverter converter(*this, dstPaletteFormat, dstPalette, SurfaceFormat(A8R8G8B8), SurfaceFormat(), nullptr);
    // Bytes per destination pixel, used to step along the row.
    int dstBytes = bitsPerPixel() / 8;
    for (int y = 0; y < height; ++y, dstRow += dstPitch) {
        for (int x = 0; x < width; ++x) {
            // DXT blocks are found through srcPitch, ETC1 blocks through the blocks per row of the
            // surface width.
            uint32_t argb = isDXT(srcType) ? decodeDXTPixel(srcType, srcBytes, srcPitch, x, y)
                                           : decodeETC1Pixel(srcBytes, etc1BlocksPerRow(width), x, y);
            uint8_t pixel[4];
            // Stored little-endian, so the A8R8G8B8 converter reads back the same integer.
            writePixel(pixel, 0, 32, argb);
            converter.convert(dstRow + ptrdiff_t(x) * dstBytes, pixel, 1);
        }
    }
}

void SurfaceFormat::getPixel(int x, int y, const void* data, int pitch, const SurfaceFormat& paletteFormat,
                             const void* palette, float* rgba) const {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t argb;
    if (isDXT(m_type)) {
        argb = decodeDXTPixel(m_type, bytes, pitch, x, y);
    } else if (m_type == ETC1_RGB_4BPP) {
        // pitch x 8 / bits: pitch / bits x 8 loses pixels when the pitch is not a multiple of 4 bytes.
        const int64_t width = int64_t(pitch) * 8 / bitsPerPixel();
        // Throws with the derived width and a height of y + 1.
        if (!etc1SideSupported(width))
            throwInvalidSize(int(width), y + 1, *this);
        argb = decodeETC1Pixel(bytes, etc1BlocksPerRow(width), x, y);
    } else if (isCompressed(m_type)) {
        // Compressed types without a decoder read as 0, so all four channels come out 0.
        argb = 0;
    } else {
        const uint8_t* row = bytes + ptrdiff_t(y) * pitch;
        uint8_t pixel[4];
        if (m_type == P4) {
            // Move the nibble of pixel x to the high nibble, where a one-pixel run starts.
            uint8_t packed = row[x / 2];
            // Example: x = 3 takes byte 1 and shifts its low nibble into the high one.
            uint8_t first = x % 2 == 0 ? packed : uint8_t(packed << 4);
            SurfaceFormat(A8R8G8B8).copyPixels(pixel, SurfaceFormat(), nullptr, *this, &first, paletteFormat,
                                               palette, 1);
        } else {
            // Whole-byte types: pixel x starts x x bitsPerPixel / 8 bytes into the row and is
            // converted to A8R8G8B8, through the palette when there is one.
            SurfaceFormat(A8R8G8B8).copyPixels(pixel, SurfaceFormat(), nullptr, *this,
                                               row + ptrdiff_t(x) * bitsPerPixel() / 8, paletteFormat, palette, 1);
        }
        // The converted pixel is read back as 0xAARRGGBB.
        argb = readPixel(pixel, 32);
    }
    // Each channel is scaled by 1/255, so 255 gives 1.
    rgba[0] = float((argb >> 16) & 0xFF) * BYTE_TO_UNIT;
    rgba[1] = float((argb >> 8) & 0xFF) * BYTE_TO_UNIT;
    rgba[2] = float(argb & 0xFF) * BYTE_TO_UNIT;
    rgba[3] = float(argb >> 24) * BYTE_TO_UNIT;
}

// R8G8B8 becomes B8G8R8, and P8 and A8R8G8B8 become A8B8G8R8; by their masks, both results have
// red in the first byte in memory. Every other format is returned unchanged.
SurfaceFormat convertToCompatibleSurfaceFormat(const SurfaceFormat& format) {
    switch (format.type()) {
    case SurfaceFormat::R8G8B8:
        return SurfaceFormat::B8G8R8;
    case SurfaceFormat::P8:
    case SurfaceFormat::A8R8G8B8:
        return SurfaceFormat::A8B8G8R8;
    default:
        return format;
    }
}

} // namespace gr
