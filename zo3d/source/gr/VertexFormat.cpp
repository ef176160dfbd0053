/*
 * Describes a vertex layout as one storage format per data-type slot, then derives sizes and names
 * from it and converts elements between formats. Format codes index FORMAT_INFO and the name
 * tables, and unknown codes fall back to the NONE row. Each conversion reads an element into up to
 * four floats through readElement and writes them with writeElement. copyData adds a raw-copy path
 * for equal formats and a vectorised path for packed floats to packed integers. getBound reads
 * three-component positions to produce a box and a radius.
 */
#include <gr/VertexFormat.h>

#include "HalfFloat.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gr {

typedef VertexFormat VF;

// Indexed by DataType value, so entry order must follow the enum; toString and toDataType depend
// on that.
constexpr const char* DATATYPE_NAMES[VF::DATATYPE_COUNT] = {
    "DT_POSITION", "DT_POSITIONT", "DT_BONEWEIGHTS", "DT_BONEINDICES", "DT_NORMAL", "DT_DIFFUSE",
    "DT_SPECULAR", "DT_TEX0",      "DT_TEX1",        "DT_TEX2",        "DT_TEX3",   "DT_TANGENT",
};

// Indexed by DataFormat value; toDataFormat returns the matching index, so order must follow the
// enum.
constexpr const char* DATAFORMAT_NAMES[VF::DATAFORMAT_COUNT] = {
    "NONE", "S_32", "S_16", "S_8", "V2_32", "V2_16", "V2_8", "V3_32", "V3_16",
    "V3_8", "V4_32", "V4_16", "V4_8", "V4_5", "V2_16F", "V3_16F", "V4_16F",
};

namespace {

enum ComponentType { ABSENT, FLOAT32, INT16, INT8, PACKED5, HALF };

// bytes is the whole element size, e.g. V3_16 is 3 components of 2 bytes = 6.
struct FormatInfo {
    int components;
    ComponentType type;
    int bytes;
};

// Row 0 is NONE with zero components and bytes; infoOf falls back to it. PACKED5 fits four fields
// into 2 bytes as 5+5+5+1 bits.
constexpr FormatInfo FORMAT_INFO[VF::DATAFORMAT_COUNT] = {
    {0, ABSENT, 0},  {1, FLOAT32, 4}, {1, INT16, 2}, {1, INT8, 1},   {2, FLOAT32, 8}, {2, INT16, 4},
    {2, INT8, 2},    {3, FLOAT32, 12}, {3, INT16, 6}, {3, INT8, 3},  {4, FLOAT32, 16}, {4, INT16, 8},
    {4, INT8, 4},    {4, PACKED5, 2}, {2, HALF, 4},  {3, HALF, 6},   {4, HALF, 8},
};

// Number of texture-coordinate slots, DT_TEX0 and the three that follow it.
const int TEXTURE_SETS = 4;
// Capacity of the toString buffer; longer text is cut off.
const int TEXT_CAPACITY = 600;

bool isKnown(VF::DataFormat f) {
    return f >= 0 && f < VF::DATAFORMAT_COUNT;
}

// Unknown codes get the NONE row, so their size and dimension are 0 and reads and writes do
// nothing.
const FormatInfo& infoOf(VF::DataFormat f) {
    return FORMAT_INFO[isKnown(f) ? f : VF::NONE];
}

// Example: roundUp(6, 4) = (6+3)/4*4 = 8; a multiple of 1 or less returns n unchanged.
int roundUp(int n, int multiple) {
    return multiple > 1 ? (n + multiple - 1) / multiple * multiple : n;
}

/** Truncated toward zero through a defined path: NaN gives 0, out-of-range values clamp to int64. */
int64_t truncate(float f) {
    // Converting NaN or a float outside int64 range straight to int64 is undefined behaviour, so
    // those cases are handled first; 2^63 is exact as a float, and -2^63 itself converts exactly.
    if (std::isnan(f))
        return 0;
    if (f >= 0x1p63f)
        return INT64_MAX;
    if (f < -0x1p63f)
        return INT64_MIN;
    return int64_t(f);
}

// memcpy allows unaligned sources; values are not normalised, so int8 -1 reads as -1.0f.
template <class T> void readComponents(const uint8_t* p, float* c, int n) {
    for (int i = 0; i < n; ++i) {
        T v;
        std::memcpy(&v, p + i * int(sizeof v), sizeof v);
        c[i] = float(v);
    }
}

/** Integers keep the low bits of the truncated value: two's complement wrap, never saturation. */
template <class T> void writeIntegers(uint8_t* p, const float* c, int n) {
    for (int i = 0; i < n; ++i) {
        // Going through uint64 keeps only the low bits: 300.7 truncates to 300 and a uint8_t keeps
        // 44, while -1 becomes 255. Reading INT16 as int16_t turns 0xFFFF back into -1.
        T v = T(uint64_t(truncate(c[i])));
        std::memcpy(p + i * int(sizeof v), &v, sizeof v);
    }
}

/** Reads the element's components into c; the others keep their values. */
void readElement(const FormatInfo& info, const uint8_t* p, float* c) {
    switch (info.type) {
    case FLOAT32: readComponents<float>(p, c, info.components); break;
    case INT16: readComponents<int16_t>(p, c, info.components); break;
    case INT8: readComponents<int8_t>(p, c, info.components); break;
    case HALF:
        for (int i = 0; i < info.components; ++i) {
            uint16_t h;
            std::memcpy(&h, p + 2 * i, sizeof h);
            c[i] = halfToFloat(h);
        }
        break;
    case PACKED5: {
        uint16_t word;
        std::memcpy(&word, p, sizeof word);
        // Fields are bits 0-4, 5-9, 10-14 and bit 15; word 0x8421 reads as 1, 1, 1, 1.
        c[0] = float(word & 31);
        c[1] = float((word >> 5) & 31);
        c[2] = float((word >> 10) & 31);
        c[3] = float(word >> 15);
        break;
    }
    default: break;
    }
}

#ifdef __SSE2__
/** The low bits of four or eight truncated lanes, stored as bytes or as 16-bit words. */
template <class T>
void storeLow(uint8_t* p, const __m128i* v) {
    // Masking each lane to 0..255 keeps both the signed 32-to-16 pack and the unsigned 16-to-8
    // pack from saturating, and the result is 16 bytes in lane order.
    if (sizeof(T) == 1) {
        const __m128i byte = _mm_set1_epi32(0xFF);
        const __m128i lo = _mm_packs_epi32(_mm_and_si128(v[0], byte), _mm_and_si128(v[1], byte));
        const __m128i hi = _mm_packs_epi32(_mm_and_si128(v[2], byte), _mm_and_si128(v[3], byte));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
        return;
    }
    // Sign-extending the low halves first makes the saturating pack exact.
    for (int k = 0; k < 4; k += 2) {
        const __m128i lo = _mm_srai_epi32(_mm_slli_epi32(v[k], 16), 16);
        const __m128i hi = _mm_srai_epi32(_mm_slli_epi32(v[k + 1], 16), 16);
        // Each pass stores eight words (16 bytes): k = 0 covers v[0] and v[1], k = 2 covers v[2]
        // and v[3].
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 8 * k), _mm_packs_epi32(lo, hi));
    }
}
#endif

/**
 * writeIntegers over n packed float components. Sixteen at a time with
 * 32-bit truncation, whose low bits equal the 64-bit ones; a group with a
 * lane out of 32-bit range (or NaN) takes the general step.
 */
template <class T>
void truncateRun(uint8_t* dst, const uint8_t* src, size_t n) {
    const size_t GROUP = 16;
    size_t i = 0;
#ifdef __SSE2__
    // cvttps yields 0x80000000 for NaN and out-of-range lanes; a lane that really is -2^31 also
    // matches and simply takes the scalar step, with the same result.
    const __m128i outOfRange = _mm_set1_epi32(INT32_MIN);
    for (; i + GROUP <= n; i += GROUP) {
        __m128i v[4];
        __m128i bad = _mm_setzero_si128();
        for (int k = 0; k < 4; ++k) {
            // Group k holds floats i+4k through i+4k+3, each 4 bytes in the source.
            v[k] = _mm_cvttps_epi32(_mm_loadu_ps(reinterpret_cast<const float*>(src + 4 * (i + 4 * k))));
            bad = _mm_or_si128(bad, _mm_cmpeq_epi32(v[k], outOfRange));
        }
        if (_mm_movemask_epi8(bad) == 0) {
            storeLow<T>(dst + sizeof(T) * i, v);
            continue;
        }
        float c[GROUP];
        std::memcpy(c, src + 4 * i, sizeof c);
        // The scalar step handles the whole group of sixteen, so clamping and NaN give the same
        // bits as a non-SSE2 build.
        writeIntegers<T>(dst + sizeof(T) * i, c, int(GROUP));
    }
#endif
    // Handles the tail of fewer than sixteen floats, or every float when SSE2 is unavailable.
    for (; i < n; ++i) {
        float c;
        std::memcpy(&c, src + 4 * i, sizeof c);
        writeIntegers<T>(dst + sizeof(T) * i, &c, 1);
    }
}

void writeElement(const FormatInfo& info, uint8_t* p, const float* c) {
    switch (info.type) {
    case FLOAT32: std::memcpy(p, c, sizeof *c * size_t(info.components)); break;
    case INT16: writeIntegers<uint16_t>(p, c, info.components); break;
    case INT8: writeIntegers<uint8_t>(p, c, info.components); break;
    case HALF:
        for (int i = 0; i < info.components; ++i) {
            uint16_t h = floatToHalf(c[i]);
            std::memcpy(p + 2 * i, &h, sizeof h);
        }
        break;
    case PACKED5: {
        // The masks keep the fields disjoint, so + acts as |; only the fourth is a nonzero test.
        // Example {33, 2, 0, 0.5}: 33&31 = 1, 2<<5 = 64, 0, truncate(0.5) is 0 so no flag, giving
        // 0x41.
        uint16_t word = uint16_t((uint64_t(truncate(c[0])) & 31) + ((uint64_t(truncate(c[1])) << 5) & 0x3E0) +
                                 ((uint64_t(truncate(c[2])) << 10) & 0x7C00) + (truncate(c[3]) != 0 ? 0x8000 : 0));
        std::memcpy(p, &word, sizeof word);
        break;
    }
    default: break;
    }
}

} // namespace

// memset sets every byte of m_formats to NONE; alignments of 1 add no padding in vertexSize.
VertexFormat::VertexFormat() : m_align(1), m_alignEach(1) {
    std::memset(m_formats, NONE, sizeof m_formats);
}

VertexFormat& VertexFormat::addPosition(DataFormat f) {
    setDataFormat(DT_POSITION, f);
    return *this;
}

VertexFormat& VertexFormat::addTransformedPosition(DataFormat f) {
    setDataFormat(DT_POSITIONT, f);
    return *this;
}

VertexFormat& VertexFormat::addNormal(DataFormat f) {
    setDataFormat(DT_NORMAL, f);
    return *this;
}

VertexFormat& VertexFormat::addDiffuse(DataFormat f) {
    setDataFormat(DT_DIFFUSE, f);
    return *this;
}

VertexFormat& VertexFormat::addSpecular(DataFormat f) {
    setDataFormat(DT_SPECULAR, f);
    return *this;
}

VertexFormat& VertexFormat::addTangent(DataFormat f) {
    setDataFormat(DT_TANGENT, f);
    return *this;
}

VertexFormat& VertexFormat::addWeights(DataFormat weightsFormat, DataFormat indicesFormat) {
    setDataFormat(DT_BONEWEIGHTS, weightsFormat);
    setDataFormat(DT_BONEINDICES, indicesFormat);
    return *this;
}

// Fills the slot after the run of used sets, e.g. DT_TEX2 after two sets; once all four are used
// the call is ignored.
VertexFormat& VertexFormat::addTextureCoordinate(DataFormat f) {
    int set = textureCoordinates();
    if (set < TEXTURE_SETS)
        setDataFormat(DataType(DT_TEX0 + set), f);
    return *this;
}

// Unknown formats are stored as NONE, which keeps every slot a valid index into DATAFORMAT_NAMES
// for toString.
void VertexFormat::setDataFormat(DataType type, DataFormat format) {
    if (type >= 0 && type < DATATYPE_COUNT)
        m_formats[type] = uint8_t(isKnown(format) ? format : NONE);
}

VertexFormat::DataFormat VertexFormat::getDataFormat(DataType type) const {
    return type >= 0 && type < DATATYPE_COUNT ? DataFormat(m_formats[type]) : NONE;
}

// Counts used slots from DT_TEX0 up to the first NONE, so a gap hides any later sets.
int VertexFormat::textureCoordinates() const {
    int sets = 0;
    while (sets < TEXTURE_SETS && m_formats[DT_TEX0 + sets] != NONE)
        ++sets;
    return sets;
}

VertexFormat::DataFormat VertexFormat::getTextureCoordinateFormat(int set) const {
    return set >= 0 && set < TEXTURE_SETS ? DataFormat(m_formats[DT_TEX0 + set]) : NONE;
}

// Example: V3_32 (12), V3_16 (6) and V2_16 (4) with m_alignEach 4 give 12+8+4 = 24; m_align 16
// makes it 32.
int VertexFormat::vertexSize() const {
    int size = 0;
    for (uint8_t f : m_formats)
        size += f != NONE ? getDataSizeAligned(DataFormat(f), m_alignEach) : 0;
    return roundUp(size, m_align);
}

// Only the format slots are compared; two formats that differ only in m_align or m_alignEach
// compare equal.
bool VertexFormat::operator==(const VertexFormat& other) const {
    return std::memcmp(m_formats, other.m_formats, sizeof m_formats) == 0;
}

// Produces text such as "(DT_POSITION=V3_32, DT_NORMAL=V3_16)". snprintf returns the length it
// wanted, so after a cut len can reach the capacity, and the len checks stop further writes.
lang::String VertexFormat::toString() const {
    char buf[TEXT_CAPACITY];
    int len = std::snprintf(buf, sizeof buf, "(");
    for (int t = 0; t < DATATYPE_COUNT && len < TEXT_CAPACITY; ++t) {
        if (m_formats[t] == NONE)
            continue;
        len += std::snprintf(buf + len, sizeof buf - size_t(len), "%s%s=%s", len > 1 ? ", " : "", DATATYPE_NAMES[t],
                             DATAFORMAT_NAMES[m_formats[t]]);
    }
    if (len < TEXT_CAPACITY)
        std::snprintf(buf + len, sizeof buf - size_t(len), ")");
    return lang::String(buf);
}

int VertexFormat::getDataSize(DataFormat f) {
    return infoOf(f).bytes;
}

int VertexFormat::getDataSize(DataFormat f, int count) {
    // Rounds the total up to whole 4-byte units: three V3_8 elements are 9 bytes, reported as 12.
    return roundUp(getDataSize(f) * count, 4);
}

int VertexFormat::getDataSizeAligned(DataFormat f, int align) {
    return roundUp(getDataSize(f), align);
}

int VertexFormat::getDataDim(DataFormat f) {
    return infoOf(f).components;
}

const char* VertexFormat::toString(DataFormat f) {
    return DATAFORMAT_NAMES[isKnown(f) ? f : NONE];
}

const char* VertexFormat::toString(DataType t) {
    return t >= 0 && t < DATATYPE_COUNT ? DATATYPE_NAMES[t] : "";
}

// A null name or a name that matches nothing gives DATAFORMAT_COUNT.
VertexFormat::DataFormat VertexFormat::toDataFormat(const char* name) {
    for (int f = 0; name && f < DATAFORMAT_COUNT; ++f)
        if (std::strcmp(DATAFORMAT_NAMES[f], name) == 0)
            return DataFormat(f);
    return DATAFORMAT_COUNT;
}

VertexFormat::DataType VertexFormat::toDataType(const char* name) {
    for (int t = 0; name && t < DATATYPE_COUNT; ++t)
        if (std::strcmp(DATATYPE_NAMES[t], name) == 0)
            return DataType(t);
    return DATATYPE_COUNT;
}

// Components the format lacks stay 0, e.g. V2_16 gives z = w = 0; a NONE or unknown format leaves
// *out untouched.
void VertexFormat::getData(DataFormat f, const void* src, math::float4* out) {
    const FormatInfo& info = infoOf(f);
    if (info.type == ABSENT)
        return;
    float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    readElement(info, static_cast<const uint8_t*>(src), c);
    *out = math::float4(c[0], c[1], c[2], c[3]);
}

// Writes only as many bytes as the format holds; NONE writes nothing.
void VertexFormat::setData(DataFormat f, void* dst, const math::float4& v) {
    const float c[4] = {v.x, v.y, v.z, v.w};
    writeElement(infoOf(f), static_cast<uint8_t*>(dst), c);
}

void VertexFormat::copyData(void* dst, int dstPitch, DataFormat dstFormat, const void* src, int srcPitch,
                            DataFormat srcFormat, int count) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    // Equal formats copy raw bytes with no float round trip; when both strides equal the element
    // size, one memcpy covers the whole run.
    if (dstFormat == srcFormat) {
        int size = getDataSize(srcFormat);
        if (dstPitch == size && srcPitch == size) {
            if (count > 0)
                std::memcpy(d, s, size_t(size) * size_t(count));
            return;
        }
        for (int i = 0; i < count; ++i, d += dstPitch, s += srcPitch)
            std::memcpy(d, s, size_t(size));
        return;
    }
    const FormatInfo& dstInfo = infoOf(dstFormat);
    const FormatInfo& srcInfo = infoOf(srcFormat);
    // Packed floats to packed integers of as many components: one flat run.
    if (srcInfo.type == FLOAT32 && (dstInfo.type == INT8 || dstInfo.type == INT16) &&
        srcInfo.components == dstInfo.components && srcPitch == srcInfo.bytes && dstPitch == dstInfo.bytes) {
        // Both strides equal the element size, so the data is one contiguous stream of components:
        // 10 V3_32 elements going to V3_16 give n = 30.
        const size_t n = count > 0 ? size_t(count) * size_t(srcInfo.components) : 0;
        if (dstInfo.type == INT8)
            truncateRun<uint8_t>(d, s, n);
        else
            truncateRun<uint16_t>(d, s, n);
        return;
    }
    // Source components the destination lacks are dropped, and destination components the source
    // lacks are written as 0.
    for (int i = 0; i < count; ++i, d += dstPitch, s += srcPitch) {
        float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        readElement(srcInfo, s, c);
        writeElement(dstInfo, d, c);
    }
}

// Every element passes through floats, even when the formats match. c*scale+bias is applied to all
// four components, so a missing source component becomes the bias: V2_32 to V4_32 with bias.w = 1
// writes w = 1.
void VertexFormat::copyData(void* dst, int dstPitch, DataFormat dstFormat, const void* src, int srcPitch,
                            DataFormat srcFormat, const math::float4& scale, const math::float4& bias, int count) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    const FormatInfo& dstInfo = infoOf(dstFormat);
    const FormatInfo& srcInfo = infoOf(srcFormat);
    const float k[4] = {scale.x, scale.y, scale.z, scale.w};
    const float b[4] = {bias.x, bias.y, bias.z, bias.w};
    for (int i = 0; i < count; ++i, d += dstPitch, s += srcPitch) {
        float c[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        readElement(srcInfo, s, c);
        for (int j = 0; j < 4; ++j)
            c[j] = c[j] * k[j] + b[j];
        writeElement(dstInfo, d, c);
    }
}

// scaleBias holds a uniform scale in x and per-axis biases in y, z and w. A count of 0 or less
// zeroes all outputs, and any format other than V3_32, V3_16 or V3_16F leaves them untouched. The
// radius is the largest distance from the transformed box centre: points (0,0,0) and (2,0,0) with
// scale 1 and bias 0 give centre (1,0,0) and radius 1.
void VertexFormat::getBound(const void* data, DataFormat format, int count, const math::float4& scaleBias,
                            math::float4* boxMin, math::float4* boxMax, float* radius) {
    if (count <= 0) {
        *boxMin = math::float4(0.0f, 0.0f, 0.0f, 0.0f);
        *boxMax = *boxMin;
        *radius = 0.0f;
        return;
    }
    if (format != V3_32 && format != V3_16 && format != V3_16F)
        return;

    const FormatInfo& info = infoOf(format);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // Positions are tightly packed with a stride of info.bytes, e.g. 6 for V3_16.
    auto position = [&](int i, float* c) { readElement(info, p + ptrdiff_t(i) * info.bytes, c); };
    float scale = scaleBias.x;
    const float bias[3] = {scaleBias.y, scaleBias.z, scaleBias.w};
    float lo[3];
    float hi[3];
    // Seeding both bounds with the first vertex removes any need for infinity sentinels.
    position(0, lo);
    position(0, hi);
    for (int i = 1; i < count; ++i) {
        float c[3];
        position(i, c);
        for (int k = 0; k < 3; ++k) {
            lo[k] = c[k] < lo[k] ? c[k] : lo[k];
            hi[k] = c[k] > hi[k] ? c[k] : hi[k];
        }
    }
    *boxMin = math::float4(lo[0] * scale + bias[0], lo[1] * scale + bias[1], lo[2] * scale + bias[2], 0.0f);
    *boxMax = math::float4(hi[0] * scale + bias[0], hi[1] * scale + bias[1], hi[2] * scale + bias[2], 0.0f);

    const float centre[3] = {(boxMin->x + boxMax->x) * 0.5f, (boxMin->y + boxMax->y) * 0.5f,
                             (boxMin->z + boxMax->z) * 0.5f};
    float farthest = 0.0f;
    for (int i = 0; i < count; ++i) {
        float c[3];
        position(i, c);
        float d2 = 0.0f;
        for (int k = 0; k < 3; ++k) {
            float d = c[k] * scale + bias[k] - centre[k];
            d2 += d * d;
        }
        // Squared distances are compared, so one sqrt at the end is enough.
        farthest = d2 > farthest ? d2 : farthest;
    }
    *radius = std::sqrt(farthest);
}

} // namespace gr
