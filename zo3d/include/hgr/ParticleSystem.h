#ifndef HGR_PARTICLESYSTEM_H
#define HGR_PARTICLESYSTEM_H

namespace hgr {

/**
 * The scene graph's particle effect: emissions launched at a rate, each
 * emitting textured sprites, all driven by a shared Description.
 */
class ParticleSystem {
public:
    /** What happens when a new emission or particle is wanted at the limit. */
    enum KillType : int { KILL_NONE, KILL_OLDEST, KILL_RANDOM, KILLTYPE_COUNT };
    /** Which texture frame a particle shows. */
    enum AnimationType : int { ANIM_LOOP, ANIM_LIFE, ANIM_RANDOM, ANIMATIONTYPE_COUNT };
    /** Which way a sprite points up. */
    enum ViewType : int { VIEW_CAMERAUP, VIEW_WORLDUP, VIEWTYPE_COUNT };

    class Description;

    /** The index of the exactly equal table name; the count of the enumeration when none is. */
    static KillType toKillType(const char* name);
    static AnimationType toAnimationType(const char* name);
    static ViewType toViewType(const char* name);
};

/** The file's words for the enumerations, in enumeration order. */
extern const char* const KILL_NAMES[ParticleSystem::KILLTYPE_COUNT];
extern const char* const ANIM_NAMES[ParticleSystem::ANIMATIONTYPE_COUNT];
extern const char* const VIEW_NAMES[ParticleSystem::VIEWTYPE_COUNT];

} // namespace hgr

#endif
