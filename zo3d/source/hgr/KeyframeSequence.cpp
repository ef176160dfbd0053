/*
 * Stores a fixed number of keys as packed vertex-format data and decodes each one as the stored
 * value times m_scale plus m_bias. Keys are read and written singly as float4 values, or in runs
 * through VertexFormat::copyData with the caller's pitch and format. getPacked builds a new
 * sequence in a chosen format. It centres the keys on their bounding box, scales them to a given
 * range, and records the inverse mapping as the packed sequence's scale and bias.
 */
#include <hgr/KeyframeSequence.h>

#include <algorithm>
#include <cassert>

namespace hgr {

using gr::VertexFormat;

namespace {

const float FLOAT_MAX = 3.4028235e38f;
const float FLOAT_MIN_NORMAL = 1.1754944e-38f;

} // namespace

// Storage starts zero-filled, with scale 1 and bias 0, so stored values read back unchanged.
KeyframeSequence::KeyframeSequence(int keys, VertexFormat::DataFormat format)
    : m_keys(keys), m_format(format), m_scale(1.f), m_bias(0, 0, 0, 0) {
    m_data.resize(VertexFormat::getDataSize(format, keys), 0);
}

const unsigned char* KeyframeSequence::element(int index) const {
    assert(index >= 0 && index < m_keys);
    return m_data.begin() + index * elementSize();
}

unsigned char* KeyframeSequence::element(int index) {
    assert(index >= 0 && index < m_keys);
    return m_data.begin() + index * elementSize();
}

// Decodes count consecutive keys starting at index into out, converting the format and applying
// this sequence's scale and bias.
void KeyframeSequence::getKeyframe(int index, void* out, int outPitch, VertexFormat::DataFormat outFormat,
                                   int count) const {
    assert(count >= 0 && index + count <= m_keys);
    if (count < 1)
        return;
    VertexFormat::copyData(out, outPitch, outFormat, element(index), elementSize(), m_format,
                           math::float4(m_scale, m_scale, m_scale, m_scale), m_bias, count);
}

math::float4 KeyframeSequence::getKeyframe(int index) const {
    math::float4 v(0, 0, 0, 0);
    VertexFormat::getData(m_format, element(index), &v);
    return math::float4(v.x * m_scale + m_bias.x, v.y * m_scale + m_bias.y, v.z * m_scale + m_bias.z,
                        v.w * m_scale + m_bias.w);
}

// The scale and bias passed here go to copyData with the source values; this sequence's own
// m_scale and m_bias are neither used nor changed.
void KeyframeSequence::setKeyframe(int index, const void* src, int srcPitch, VertexFormat::DataFormat srcFormat,
                                   float scale, const math::float4& bias, int count) {
    assert(count >= 0 && index + count <= m_keys);
    if (count < 1)
        return;
    VertexFormat::copyData(element(index), elementSize(), m_format, src, srcPitch, srcFormat,
                           math::float4(scale, scale, scale, scale), bias, count);
}

// Stores value raw, without undoing m_scale and m_bias.
void KeyframeSequence::setKeyframe(int index, const math::float4& value) {
    VertexFormat::setData(m_format, element(index), value);
}

// Growing zero-fills the new keys; shrinking keeps the first keys.
void KeyframeSequence::setKeys(int keys) {
    m_data.resize(keys * elementSize(), 0);
    m_keys = keys;
}

void KeyframeSequence::getBound(math::float4* min, math::float4* max) const {
    math::float4 lo(FLOAT_MAX, FLOAT_MAX, FLOAT_MAX, FLOAT_MAX);
    math::float4 hi(-FLOAT_MAX, -FLOAT_MAX, -FLOAT_MAX, -FLOAT_MAX);
    for (int i = 0; i < m_keys; ++i) {
        const math::float4 k = getKeyframe(i);
        lo = math::float4(std::min(lo.x, k.x), std::min(lo.y, k.y), std::min(lo.z, k.z), std::min(lo.w, k.w));
        hi = math::float4(std::max(hi.x, k.x), std::max(hi.y, k.y), std::max(hi.z, k.z), std::max(hi.w, k.w));
    }
    // This is true only when there are no keys, and it yields a zero bound instead of the inverted
    // extremes.
    if (lo.x > hi.x)
        lo = hi = math::float4(0, 0, 0, 0);
    *min = lo;
    *max = hi;
}

void KeyframeSequence::removeRedundantKeys() {
    // Collapses the sequence to one key only when every key exactly equals the first; a single
    // differing key keeps them all.
    if (m_keys < 2)
        return;
    const math::float4 first = getKeyframe(0);
    for (int i = 1; i < m_keys; ++i) {
        const math::float4 k = getKeyframe(i);
        if (!(k.x == first.x && k.y == first.y && k.z == first.z && k.w == first.w))
            return;
    }
    setKeys(1);
}

lang::Ptr<KeyframeSequence> KeyframeSequence::getPacked(VertexFormat::DataFormat format, float range) const {
    math::float4 lo, hi;
    getBound(&lo, &hi);
    // r is slightly over half the largest extent, so mapped values land just inside plus or minus
    // range. Example: x from 0 to 10 with range 127 gives centre 5 and r 5.05. Key 10 is stored as
    // 5 * 127 / 5.05 = 125.7 with scale 5.05 / 127, and it decodes as 125.7 * 0.0398 + 5 = 10.
    const float half = 0.505f;
    float r = std::max(std::max((hi.x - lo.x) * half, (hi.y - lo.y) * half), (hi.z - lo.z) * half);
    // A stored w beyond the range would wrap in an integer format.
    if (VertexFormat::getDataDim(format) == 4)
        r = std::max(r, (hi.w - lo.w) * half);
    const math::float4 centre = (lo + hi) * 0.5f;
    // If r is this small, the keys are all nearly equal, so every key maps to 0 and decodes back
    // to the centre.
    const float k = r > FLOAT_MIN_NORMAL ? 1.f / r : 0.f;

    lang::Ptr<KeyframeSequence> packed = new KeyframeSequence(m_keys, format);
    packed->setScale(r * (1.f / range));
    packed->setBias(centre);
    const math::float4 zero(0, 0, 0, 0);
    for (int i = 0; i < m_keys; ++i) {
        const math::float4 mapped = (getKeyframe(i) - centre) * (k * range);
        packed->setKeyframe(i, &mapped, sizeof(mapped), VertexFormat::V4_32, 1.f, zero, 1);
    }
    return packed;
}

} // namespace hgr
