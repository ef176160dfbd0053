/*
 * Animates a node's position, rotation and scale over time, with each track in one of two forms.
 * Keyframe sequences are sampled at a fixed key rate and read with Catmull-Rom interpolation. Key
 * lists (Float3Anim) hold float4 keys with the time in w and are read linearly. optimize turns
 * position and scale sequences into key lists: it picks important keys for each component, adds
 * keys where the error is greatest, and merges the key times of all components. Rotation is always
 * a keyframe sequence and is interpolated with slerp. Each method checks whether the sequence
 * pointer is null to decide which form a track is in.
 */
#include <hgr/TransformAnimation.h>

#include <gr/GraphicsException.h>
#include <lang/Float.h>
#include <math/InterpolationUtil.h>

#include <algorithm>
#include <cmath>

namespace hgr {

using gr::VertexFormat;
using math::float3;
using math::float4;
using math::quaternion;

namespace {

const float3 NO_POSITION(0, 0, 0);
const float3 NO_SCALE(1, 1, 1);

// The difference is scaled before dividing, so that points on a line come out exact.
float lerp(float a, float b, float t, float t0, float t1) { return a + (b - a) * (t - t0) / (t1 - t0); }

float3 lerp(const float4& a, const float4& b, float t) {
    // The w component of each key is its time, so it is used as t0 and t1 for all three axes.
    return float3(lerp(a.x, b.x, t, a.w, b.w), lerp(a.y, b.y, t, a.w, b.w), lerp(a.z, b.z, t, a.w, b.w));
}

/** The key list at time: linear between keys, wrapping past the last key unless the behaviour is STOP. */
float3 sampleLinear(float time, const lang::Array<float4>& keys, int end) {
    // The caller must make sure keys is not empty.
    const int n = keys.size();
    if (n == 1)
        return keys[0].xyz();
    const float last = keys[n - 1].w;
    if (time >= last) {
        if (end == TransformAnimation::STOP)
            return keys[n - 1].xyz();
        // Every behaviour other than STOP wraps by the last key's time. For example, last=2 and
        // time=5 sample at 1.
        time = std::fmod(time, last);
    }
    for (int i = 0; i + 1 < n; ++i) {
        if (keys[i].w <= time && time < keys[i + 1].w)
            return lerp(keys[i], keys[i + 1], time);
    }
    // This covers times before the first key's time and the exact end of the list.
    return keys[n - 1].xyz();
}

/** values at time, linear between the times around it; the last value outside them. */
float sampleLinear(float time, const lang::Array<float>& times, const lang::Array<float>& values) {
    const int n = times.size();
    for (int i = 0; i + 1 < n; ++i) {
        if (times[i] <= time && time < times[i + 1])
            return lerp(values[i], values[i + 1], time, times[i], times[i + 1]);
    }
    // values must be non-empty and the same length as times.
    return values[n - 1];
}

/** One component's key list while a track is optimised. */
struct ComponentKeys {
    lang::Array<float> times;
    lang::Array<float> values;

    void add(float time, float value) {
        times.add(time);
        values.add(value);
    }
};

/** A change of sign (0 counting as positive), or a magnitude crossing eps. */
bool changes(float before, float after, float eps) {
    const float b = std::fabs(before);
    const float a = std::fabs(after);
    // For example, before=0.0005, after=0.002 and eps=0.001 count as a change, because the
    // magnitude rises past eps.
    return (before >= 0) != (after >= 0) || (b < eps && a > eps) || (b > eps && a < eps);
}

/**
 * Keys at the turning points, the starts and stops of motion and of
 * acceleration, and the loop-closing end, then up to budget keys where
 * the list strays furthest from the samples s.
 */
ComponentKeys optimizeComponent(const lang::Array<float>& s, float rate, int budget) {
    const int n = s.size();
    ComponentKeys out;
    // The first key is always the first sample, at time 0. A key at sample i is placed at time
    // i/rate seconds.
    out.add(0, s[0]);
    if (n < 2)
        return out;
    // Past either end the differences are 0.
    auto d = [&](int k) { return k >= 1 && k < n ? s[k] - s[k - 1] : 0.f; };
    // d is the first difference (the slope) and e is the second difference (the acceleration)
    // between neighbouring samples.
    auto e = [&](int k) { return k >= 1 && k < n ? d(k) - d(k - 1) : 0.f; };
    for (int i = 1; i < n; ++i) {
        if (changes(d(i), d(i + 1), 0.001f) || changes(e(i), e(i + 1), 0.0001f))
            out.add(static_cast<float>(i) / rate, s[i]);
    }
    // The end key lands one sample past the last, at time n/rate. It takes the first sample's
    // value when the last sample is no further from the first than from the one before it. For
    // example, with s={0,1,2,1,0.1}: 0.1 is not greater than 0.9, so the key at 5/rate gets 0.
    const bool closesLoop = !(std::fabs(s[n - 1] - s[0]) > std::fabs(s[n - 1] - s[n - 2]));
    out.add(static_cast<float>(n) / rate, closesLoop ? s[0] : s[n - 1]);

    // Each pass adds at most one key, at the sample with the largest absolute error. The passes
    // stop early once every sample is matched exactly.
    for (int pass = 0; pass < budget; ++pass) {
        int worst = -1;
        float worstError = 0;
        for (int b = 0; b < n; ++b) {
            const float error = std::fabs(sampleLinear(static_cast<float>(b) / rate, out.times, out.values) - s[b]);
            if (error > worstError) {
                worst = b;
                worstError = error;
            }
        }
        if (worst < 0)
            break;
        const float t = static_cast<float>(worst) / rate;
        int at = 0;
        // The new key goes after every key whose time is not greater than t, so the times stay
        // sorted.
        while (at < out.times.size() && !(out.times[at] > t))
            ++at;
        out.times.add(at, t);
        out.values.add(at, s[worst]);
    }
    return out;
}

/** The union of the components' key times, each key resampled in all three components from the samples. */
lang::Ptr<TransformAnimation::Float3Anim> merge(const ComponentKeys (&keys)[3], const lang::Array<float> (&samples)[3],
                                                float rate) {
    lang::Array<float> sampleTimes;
    for (int i = 0; i < samples[0].size(); ++i)
        sampleTimes.add(static_cast<float>(i) / rate);
    lang::Ptr<TransformAnimation::Float3Anim> list = new TransformAnimation::Float3Anim;
    lang::Array<float4>& out = list->keys;
    for (const ComponentKeys& component : keys) {
        for (float t : component.times) {
            int at = 0;
            while (at < out.size() && !(out[at].w > t))
                ++at;
            // If a key already exists at exactly this time, the time is skipped, so times shared
            // between components appear only once.
            if (at > 0 && out[at - 1].w == t)
                continue;
            // The values are resampled from the original samples, not taken from the component
            // keys. Times after the last sample take the last sample's value.
            out.add(at, float4(sampleLinear(t, sampleTimes, samples[0]), sampleLinear(t, sampleTimes, samples[1]),
                               sampleLinear(t, sampleTimes, samples[2]), t));
        }
    }
    return list;
}

/** Cuts track to the keys that t seconds at rate need; a negative t keeps the first key. */
void cut(KeyframeSequence* track, int rate, float t) {
    if (!track)
        return;
    // The count kept is round(rate*t)+1, with at least 1 key. For example, rate 30 and t=2 keep 61
    // keys. Using long long lets the +1 go past the int maximum without overflow. The track is
    // only ever shortened.
    const long long n = std::max(1LL, static_cast<long long>(lang::Float::toIntSaturated(rate * t + 0.5f)) + 1);
    if (track->keys() > n)
        track->setKeys(static_cast<int>(n));
}

} // namespace

// Builds sequences filled with identity keys. A scale track is only created when scaleKeys is
// above 0. The end time is positionKeys/positionKeyRate (60 keys at 30 give 2 s), or 0 when the
// rate is 0. Rates are stored in 8 bits.
TransformAnimation::TransformAnimation(BehaviourType end, int positionKeys, int rotationKeys, int scaleKeys,
                                       int positionKeyRate, int rotationKeyRate, int scaleKeyRate)
    : m_endTime(positionKeyRate != 0 ? static_cast<float>(positionKeys) / positionKeyRate : 0.f),
      m_positionKeys(new KeyframeSequence(positionKeys, VertexFormat::V3_32)),
      m_rotationKeys(new KeyframeSequence(rotationKeys, VertexFormat::V4_32)),
      m_scaleKeys(scaleKeys > 0 ? new KeyframeSequence(scaleKeys, VertexFormat::V3_32) : nullptr),
      m_positionKeyRate(uint8_t(positionKeyRate)), m_rotationKeyRate(uint8_t(rotationKeyRate)),
      m_scaleKeyRate(uint8_t(scaleKeyRate)), m_endBehaviour(uint8_t(end)) {
    for (int i = 0; i < positionKeys; ++i)
        setPositionKey(i, NO_POSITION);
    for (int i = 0; i < rotationKeys; ++i)
        setRotationKey(i, quaternion(0, 0, 0, 1));
    for (int i = 0; i < scaleKeys; ++i)
        setScaleKey(i, NO_SCALE);
}

// Takes the given sequences as they are. Only the position track and its rate set the end time.
TransformAnimation::TransformAnimation(BehaviourType end, KeyframeSequence* positions, KeyframeSequence* rotations,
                                       KeyframeSequence* scales, int positionKeyRate, int rotationKeyRate,
                                       int scaleKeyRate)
    : m_endTime(positions && positionKeyRate != 0 ? static_cast<float>(positions->keys()) / positionKeyRate : 0.f),
      m_positionKeys(positions), m_rotationKeys(rotations), m_scaleKeys(scales),
      m_positionKeyRate(uint8_t(positionKeyRate)), m_rotationKeyRate(uint8_t(rotationKeyRate)),
      m_scaleKeyRate(uint8_t(scaleKeyRate)), m_endBehaviour(uint8_t(end)) {}

// The key-list form: the position and scale sequences stay null, and the end time is whatever the
// caller gives.
TransformAnimation::TransformAnimation(BehaviourType end, Float3Anim* positions, KeyframeSequence* rotations,
                                       Float3Anim* scales, int positionKeyRate, int rotationKeyRate, int scaleKeyRate,
                                       float endTime)
    : m_endTime(endTime), m_rotationKeys(rotations), m_positionKeyRate(uint8_t(positionKeyRate)),
      m_rotationKeyRate(uint8_t(rotationKeyRate)), m_scaleKeyRate(uint8_t(scaleKeyRate)),
      m_endBehaviour(uint8_t(end)), m_positionAnim(positions), m_scaleAnim(scales) {}

float3 TransformAnimation::evalTrack(const KeyframeSequence* track, int rate, float time) const {
    int k[4] = {0, 0, 0, 0};
    float u = 0;
    // getFrame picks four key indices and the fraction u between the middle two. The track must
    // have at least one key, which is why callers check the key count first.
    math::InterpolationUtil::getFrame(time, math::InterpolationUtil::BehaviourType(m_endBehaviour), track->keys(),
                                      static_cast<float>(rate), k, &u);
    const float4 p0 = track->getKeyframe(k[0]), p1 = track->getKeyframe(k[1]);
    const float4 p2 = track->getKeyframe(k[2]), p3 = track->getKeyframe(k[3]);
    float3 out;
    // Only the first three floats of each float4 key are interpolated.
    math::InterpolationUtil::interpolateVectorCatmullRom(3, u, &p0.x, &p1.x, &p2.x, &p3.x, &out.x);
    return out;
}

quaternion TransformAnimation::evalRotation(float time) const {
    if (!m_rotationKeys || m_rotationKeys->keys() < 1)
        return quaternion(0, 0, 0, 1);
    int k[4] = {0, 0, 0, 0};
    float u = 0;
    math::InterpolationUtil::getFrame(time, math::InterpolationUtil::BehaviourType(m_endBehaviour),
                                      m_rotationKeys->keys(), m_rotationKeyRate, k, &u);
    const quaternion q1 = getRotationKey(k[1]);
    // Only the middle two frame keys are used. Flipping the second key with shortArc makes the
    // slerp take the shorter way round.
    return q1.slerp(u, shortArc(q1, getRotationKey(k[2]))).normalize();
}

void TransformAnimation::eval(float time, float3* position, quaternion* rotation, float3* scale) const {
    // A sequence takes precedence over a key list. An empty track in either form gives the rest
    // position.
    if (m_positionKeys)
        *position = m_positionKeys->keys() > 0 ? evalTrack(m_positionKeys, m_positionKeyRate, time) : NO_POSITION;
    else
        *position = positionKeys() > 0 ? sampleLinear(time, m_positionAnim->keys, m_endBehaviour) : NO_POSITION;
    *rotation = evalRotation(time);
    // scaleKeys() counts whichever form is present, so one check covers both.
    if (scaleKeys() < 1)
        *scale = NO_SCALE;
    else
        *scale = m_scaleKeys ? evalTrack(m_scaleKeys, m_scaleKeyRate, time)
                             : sampleLinear(time, m_scaleAnim->keys, m_endBehaviour);
}

void TransformAnimation::eval(float time, math::float3x4* transform) const {
    float3 p, s;
    quaternion q;
    eval(time, &p, &q, &s);
    *transform = math::float3x4(q, p, s);
    // A transform with NaN or infinity is replaced by the all-zero matrix.
    if (!transform->finite())
        *transform = math::float3x4(0.f);
}

float3 TransformAnimation::getLinearVelocity(float time) const {
    if (positionKeys() <= 1)
        return float3(0, 0, 0);
    const float r = m_positionKeyRate;
    if (m_positionKeys) {
        const int n = m_positionKeys->keys();
        // A negative time wraps like a positive one instead of indexing before the track.
        const int i = (lang::Float::toIntSaturated(r * time) % n + n) % n;
        // At the last key, the pair steps back one so that j+1 stays in range. The key difference
        // times the rate gives units per second.
        const int j = i + 1 < n ? i : i - 1;
        return (getPositionKey(j + 1) - getPositionKey(j)) * r;
    }
    if (m_positionKeyRate == 0)
        return float3(0, 0, 0);
    const lang::Array<float4>& keys = m_positionAnim->keys;
    // For key lists, this is a forward difference over one key interval, 1/r seconds.
    return (sampleLinear(time + 1.f / r, keys, m_endBehaviour) - sampleLinear(time, keys, m_endBehaviour)) * r;
}

int TransformAnimation::positionKeys() const {
    return m_positionKeys ? m_positionKeys->keys() : m_positionAnim ? m_positionAnim->keys.size() : 0;
}

int TransformAnimation::scaleKeys() const {
    return m_scaleKeys ? m_scaleKeys->keys() : m_scaleAnim ? m_scaleAnim->keys.size() : 0;
}

int TransformAnimation::rotationKeys() const { return m_rotationKeys ? m_rotationKeys->keys() : 0; }

float3 TransformAnimation::getPositionKey(int i) const {
    return m_positionKeys ? m_positionKeys->getKeyframe(i).xyz() : m_positionAnim->keys[i].xyz();
}

float3 TransformAnimation::getScaleKey(int i) const {
    return m_scaleKeys ? m_scaleKeys->getKeyframe(i).xyz() : m_scaleAnim->keys[i].xyz();
}

quaternion TransformAnimation::getRotationKey(int i) const {
    const float4 k = m_rotationKeys->getKeyframe(i);
    return quaternion(k.x, k.y, k.z, k.w);
}

void TransformAnimation::setKey(KeyframeSequence* track, int i, const float4& v) {
    const float s = track->scale();
    const float4& b = track->bias();
    // The value stored is v*(1/s) - b/s, the inverse of the track's scale and bias. For example,
    // s=2, b=1 and v=5 store 2. The scale must not be 0.
    track->setKeyframe(i, &v, sizeof(v), VertexFormat::V4_32, 1.f / s, float4(-b.x / s, -b.y / s, -b.z / s, -b.w / s),
                       1);
}

void TransformAnimation::setPositionKey(int i, const float3& v) {
    // This does nothing in the key-list form.
    if (m_positionKeys)
        setKey(m_positionKeys, i, float4(v, 0));
}

void TransformAnimation::setScaleKey(int i, const float3& v) {
    if (m_scaleKeys)
        setKey(m_scaleKeys, i, float4(v, 0));
}

void TransformAnimation::setRotationKey(int i, const quaternion& q) {
    if (m_rotationKeys)
        setKey(m_rotationKeys, i, float4(q.x, q.y, q.z, q.w));
}

void TransformAnimation::setEndTime(float t) {
    m_endTime = t;
    // Only keyframe sequences are cut. Key lists keep all their keys, and only the stored end time
    // changes.
    cut(m_positionKeys, m_positionKeyRate, t);
    cut(m_rotationKeys, m_rotationKeyRate, t);
    cut(m_scaleKeys, m_scaleKeyRate, t);
}

void TransformAnimation::scale(float factor) {
    // Both position and scale tracks are multiplied by the factor. A sequence gets its scale and
    // bias multiplied, and its stored keys are left as they are.
    for (KeyframeSequence* track : {m_positionKeys.ptr(), m_scaleKeys.ptr()}) {
        if (track) {
            track->setScale(track->scale() * factor);
            track->setBias(track->bias() * factor);
        }
    }
    for (Float3Anim* anim : {m_positionAnim.ptr(), m_scaleAnim.ptr()}) {
        if (anim) {
            for (float4& k : anim->keys)
                k = float4(k.xyz() * factor, k.w);
        }
    }
}

void TransformAnimation::rotate(const math::float3x3& m) {
    for (int i = 0; i < rotationKeys(); ++i)
        setRotationKey(i, quaternion(m * math::float3x3(getRotationKey(i))));
    if (m_positionKeys) {
        for (int i = 0; i < m_positionKeys->keys(); ++i)
            setPositionKey(i, m.rotate(getPositionKey(i)));
    } else if (m_positionAnim) {
        for (float4& k : m_positionAnim->keys)
            k = float4(m.rotate(k.xyz()), k.w);
    }
}

void TransformAnimation::removeRedundantKeys() {
    // Only keyframe sequences are affected, not key lists.
    for (KeyframeSequence* track : {m_positionKeys.ptr(), m_rotationKeys.ptr(), m_scaleKeys.ptr()}) {
        if (track)
            track->removeRedundantKeys();
    }
}

lang::Ptr<TransformAnimation::Float3Anim> TransformAnimation::optimizeTrack(const KeyframeSequence* track, int rate,
                                                                           float ratio) {
    const int n = track->keys();
    if (n < 1)
        return new Float3Anim;
    lang::Array<float> samples[3];
    for (int i = 0; i < n; ++i) {
        const float4 k = track->getKeyframe(i);
        samples[0].add(k.x);
        samples[1].add(k.y);
        samples[2].add(k.z);
    }
    // The budget is the maximum number of extra keys per component. For example, 200 keys at ratio
    // 0.05 allow 10.
    const int budget = lang::Float::toIntSaturated(n * ratio);
    const ComponentKeys keys[3] = {optimizeComponent(samples[0], static_cast<float>(rate), budget),
                                   optimizeComponent(samples[1], static_cast<float>(rate), budget),
                                   optimizeComponent(samples[2], static_cast<float>(rate), budget)};
    return merge(keys, samples, static_cast<float>(rate));
}

void TransformAnimation::optimize(float ratio) {
    // Position and scale are replaced by key lists, and their sequences are dropped, so eval then
    // samples linearly. Rotation stays a sequence.
    removeRedundantKeys();
    if (m_positionKeys) {
        m_positionAnim = optimizeTrack(m_positionKeys, m_positionKeyRate, ratio);
        m_positionKeys = nullptr;
    }
    if (m_scaleKeys) {
        m_scaleAnim = optimizeTrack(m_scaleKeys, m_scaleKeyRate, ratio);
        m_scaleKeys = nullptr;
    }
}

TransformAnimation::BehaviourType TransformAnimation::toBehaviour(const lang::String& name) {
    // The match ignores case, and the position in NAMES is cast to BehaviourType. Any other name
    // throws a GraphicsException.
    static const char* const NAMES[] = {"REPEAT", "OSCILLATE", "RESET", "STOP"};
    const lang::String upper = name.toUpperCase();
    for (int i = 0; i < 4; ++i) {
        if (upper == NAMES[i])
            return BehaviourType(i);
    }
    throw gr::GraphicsException(lang::Format("Invalid animation end behavior: {0}", name));
}

bool TransformAnimation::isFinite(const Float3Anim* anim) {
    // A null list counts as finite.
    if (anim) {
        for (const float4& k : anim->keys) {
            if (!k.finite())
                return false;
        }
    }
    return true;
}

// This is a cubic Bezier written in power form. t=0 gives p[0], and t=1 gives p[3], because a+b+c
// = p[3]-p[0].
float evalBezier4(float t, const float* p) {
    const float c = 3.f * (p[1] - p[0]);
    const float b = 3.f * (p[2] - p[1]) - c;
    const float a = p[3] - p[0] - c - b;
    return a * t * t * t + b * t * t + c * t + p[0];
}

quaternion shortArc(const quaternion& reference, const quaternion& q) {
    const float dot = reference.x * q.x + reference.y * q.y + reference.z * q.z + reference.w * q.w;
    // q and -q are the same rotation. The one facing the same way as reference is returned, so
    // interpolating between them takes the shorter arc.
    return dot < 0 ? quaternion(-q.x, -q.y, -q.z, -q.w) : q;
}

} // namespace hgr
