#ifndef HGR_KEYFRAMESEQUENCE_H
#define HGR_KEYFRAMESEQUENCE_H

#include <gr/VertexFormat.h>
#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <math/float4.h>

namespace hgr {

/**
 * The keys of one animated quantity, packed in one vertex data format and
 * decoded as stored value x scale + bias (one scale, a bias per component).
 */
class KeyframeSequence : public lang::Object {
public:
    /** Zero keys for keys elements, the data made up to a multiple of 4 bytes; scale 1, bias 0. */
    KeyframeSequence(int keys, gr::VertexFormat::DataFormat format);

    int keys() const { return m_keys; }
    gr::VertexFormat::DataFormat format() const { return m_format; }
    float scale() const { return m_scale; }
    const math::float4& bias() const { return m_bias; }

    /** The stored keys are not touched: they decode anew. */
    void setScale(float scale) { m_scale = scale; }
    void setBias(const math::float4& bias) { m_bias = bias; }

    /** Decodes count keys from index on into out, one every outPitch bytes, in outFormat. */
    void getKeyframe(int index, void* out, int outPitch, gr::VertexFormat::DataFormat outFormat, int count) const;
    /** Key index decoded; components the format lacks read as 0, so they decode to the bias. */
    math::float4 getKeyframe(int index) const;

    /**
     * Stores count values read from src as c x scale + bias per component;
     * the sequence's own scale and bias play no part.
     */
    void setKeyframe(int index, const void* src, int srcPitch, gr::VertexFormat::DataFormat srcFormat, float scale,
                     const math::float4& bias, int count);
    /** Stores value as it is: it reads back as value x scale() + bias(). */
    void setKeyframe(int index, const math::float4& value);

    /** Exactly keys elements; new bytes are 0. */
    void setKeys(int keys);
    /** The keys in their stored format, keys() * element size bytes. */
    unsigned char* data() { return m_data.begin(); }

    /** Per-component bounds of the decoded keys; zeros without keys. */
    void getBound(math::float4* min, math::float4* max) const;

    /** Shrinks to one key when every key equals the first exactly; otherwise keeps them all. */
    void removeRedundantKeys();

    /**
     * The keys packed into format so that stored values lie within
     * +-range, with the scale and centre bias that decode them back.
     */
    lang::Ptr<KeyframeSequence> getPacked(gr::VertexFormat::DataFormat format, float range) const;

private:
    lang::Array<unsigned char> m_data;
    int m_keys;
    gr::VertexFormat::DataFormat m_format;
    float m_scale;
    math::float4 m_bias;

    int elementSize() const { return gr::VertexFormat::getDataSize(m_format); }
    const unsigned char* element(int index) const;
    unsigned char* element(int index);
};

} // namespace hgr

#endif
