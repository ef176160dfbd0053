#ifndef HGR_TRANSFORMANIMATION_H
#define HGR_TRANSFORMANIMATION_H

#include <hgr/KeyframeSequence.h>
#include <lang/Array.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/float3.h>
#include <math/float3x3.h>
#include <math/float3x4.h>
#include <math/float4.h>
#include <math/quaternion.h>

#include <cstdint>

namespace hgr {

/**
 * One node's local transform over time: position, rotation and scale
 * tracks, each at its own key rate, and what happens after the last key.
 * Position and scale may instead be key lists of (value, time) pairs,
 * which is what optimize() turns their tracks into.
 */
class TransformAnimation : public lang::Object {
public:
    /** The values of math::InterpolationUtil::BehaviourType. */
    enum BehaviourType : int { REPEAT, OSCILLATE, RESET, STOP };

    /** Keys with x, y, z the value and w the time in seconds, in ascending time order. */
    class Float3Anim : public lang::Object {
    public:
        lang::Array<math::float4> keys;
    };

    /** Tracks of 32-bit floats set to the neutral values; a scale track only when scaleKeys > 0. */
    TransformAnimation(BehaviourType end, int positionKeys, int rotationKeys, int scaleKeys, int positionKeyRate,
                       int rotationKeyRate, int scaleKeyRate);
    /** Shares the tracks, any of which may be null. */
    TransformAnimation(BehaviourType end, KeyframeSequence* positions, KeyframeSequence* rotations,
                       KeyframeSequence* scales, int positionKeyRate, int rotationKeyRate, int scaleKeyRate);
    /** Position and scale as key lists, rotations as a track. */
    TransformAnimation(BehaviourType end, Float3Anim* positions, KeyframeSequence* rotations, Float3Anim* scales,
                       int positionKeyRate, int rotationKeyRate, int scaleKeyRate, float endTime);

    void eval(float time, math::float3* position, math::quaternion* rotation, math::float3* scale) const;
    /** The transform at time; the zero matrix when it would not be finite. */
    void eval(float time, math::float3x4* transform) const;

    /** Position change per second at time; zero with fewer than two keys or a rate of 0. */
    math::float3 getLinearVelocity(float time) const;

    void setEndBehaviour(BehaviourType end) { m_endBehaviour = uint8_t(end); }
    BehaviourType endBehaviour() const { return BehaviourType(m_endBehaviour); }
    float endTime() const { return m_endTime; }

    int positionKeyRate() const { return m_positionKeyRate; }
    int rotationKeyRate() const { return m_rotationKeyRate; }
    int scaleKeyRate() const { return m_scaleKeyRate; }

    /** The track's key count, else the key list's, else 0. */
    int positionKeys() const;
    int scaleKeys() const;
    int rotationKeys() const;

    /** The tracks and key lists as held; null when absent. */
    KeyframeSequence* positionTrack() const { return m_positionKeys; }
    KeyframeSequence* rotationTrack() const { return m_rotationKeys; }
    KeyframeSequence* scaleTrack() const { return m_scaleKeys; }
    Float3Anim* positionAnim() const { return m_positionAnim; }
    Float3Anim* scaleAnim() const { return m_scaleAnim; }

    /** Key i of the track, else of the key list. */
    math::float3 getPositionKey(int i) const;
    math::float3 getScaleKey(int i) const;
    math::quaternion getRotationKey(int i) const;

    /** Store key i through the track's packing, so that it reads back as given; key lists stay as they are. */
    void setPositionKey(int i, const math::float3& v);
    void setScaleKey(int i, const math::float3& v);
    void setRotationKey(int i, const math::quaternion& q);

    /** Cuts every track to the keys that t seconds need; never lengthens one. */
    void setEndTime(float t);
    /** Multiplies every position and scale, of tracks and key lists alike. */
    void scale(float factor);
    /** Turns every rotation by m and every position, of the track or the key list, by m. */
    void rotate(const math::float3x3& m);
    /** Replaces the position and scale tracks by short key lists; rotations stay tracks. */
    void optimize(float ratio);
    void removeRedundantKeys();

    /** "REPEAT", "OSCILLATE", "RESET" or "STOP" in any case; GraphicsException otherwise. */
    static BehaviourType toBehaviour(const lang::String& name);
    static bool isFinite(const Float3Anim* anim);

private:
    float m_endTime;
    lang::Ptr<KeyframeSequence> m_positionKeys;
    lang::Ptr<KeyframeSequence> m_rotationKeys;
    lang::Ptr<KeyframeSequence> m_scaleKeys;
    uint8_t m_positionKeyRate;
    uint8_t m_rotationKeyRate;
    uint8_t m_scaleKeyRate;
    uint8_t m_endBehaviour;
    lang::Ptr<Float3Anim> m_positionAnim;
    lang::Ptr<Float3Anim> m_scaleAnim;

    math::float3 evalTrack(const KeyframeSequence* track, int rate, float time) const;
    math::quaternion evalRotation(float time) const;
    static void setKey(KeyframeSequence* track, int i, const math::float4& v);
    static lang::Ptr<Float3Anim> optimizeTrack(const KeyframeSequence* track, int rate, float ratio);
};

/** The cubic Bezier curve of the control values p[0..3] at t. */
float evalBezier4(float t, const float* p);

/** q, or -q when that is on the short arc from reference. */
math::quaternion shortArc(const math::quaternion& reference, const math::quaternion& q);

} // namespace hgr

#endif
