#ifndef HGR_PARTICLESYSTEMDESCRIPTION_H
#define HGR_PARTICLESYSTEMDESCRIPTION_H

#include <hgr/ParticleSystem.h>
#include <lang/Object.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/Domain.h>
#include <math/float3.h>

namespace gr {
class Shader;
class Texture;
} // namespace gr

namespace io {
class InputStream;
class OutputStream;
} // namespace io

namespace hgr {

/**
 * The parameters of a particle system, read from and written to ".prs"
 * text: limits, rates and value domains from which every emission and
 * particle draws its values. Shared by a system and all its copies.
 */
class ParticleSystem::Description : public lang::Object {
public:
    int systemMaxEmissions;
    math::Domain systemRate;
    math::Domain systemStopTime;
    math::Domain systemLifeTime;
    int emissionMaxParticles;
    math::Domain emissionRate;
    math::Domain emissionStopTime;
    math::Domain emissionLifeTime;
    math::Domain emissionPosition;
    math::Domain particleLifeTime;
    math::Domain particleStartVelocity;
    math::Domain particleStartPosition;
    math::Domain particleStartSize;
    math::Domain particleEndSize;
    math::Domain particleStartAlpha;
    math::Domain particleEndAlpha;
    math::Domain particleStartColor;
    math::Domain particleEndColor;
    math::Domain particleSpriteElasticity;
    math::Domain particleSpriteRotation;
    math::Domain particleSpriteStartRotationSpeed;
    math::Domain particleSpriteEndRotationSpeed;
    float gravity;
    math::float3 wind;
    float textureFrameRate;
    int textureFrames;
    lang::String textureName;
    lang::String shaderName;
    lang::Ptr<gr::Texture> m_texture;
    lang::Ptr<gr::Shader> m_shader;
    AnimationType textureAnimation;
    ViewType textureView;
    KillType emissionLimitKill;
    KillType systemLimitKill;
    bool particleUpdateAlways;
    bool particleAlignedToUserNormal;
    math::float3 particleUserNormal;
    /** Cached by the particle system: frames per grid row and its inverse. */
    int m_frameColumns;
    float m_frameScale;

    /** The defaults: no limits, NONE domains, no valid texture animation or view. */
    Description();
    ~Description() override;

    /** Replaces every keyed field by the text's values; fields read before an error keep theirs. */
    void read(io::InputStream* in);
    /** Throws io::IOException with the first rule that fails; name fills the messages. */
    void check(const lang::String& name) const;
    /** The whole description as commented text that read() takes back. */
    void write(io::OutputStream* out) const;
};

} // namespace hgr

#endif
