#ifndef HGR_PARTICLESYSTEM_H
#define HGR_PARTICLESYSTEM_H

#include <hgr/Visual.h>
#include <lang/Array.h>
#include <lang/Ptr.h>
#include <lang/String.h>
#include <math/float3.h>
#include <math/float3x3.h>
#include <math/float3x4.h>

#include <cstdlib>
#include <initializer_list>

namespace gr {
class Context;
class Primitive;
class Shader;
} // namespace gr

namespace hgr {

class Camera;
class ResourceManager;

/**
 * The scene graph's particle effect: a visual that launches emissions at a
 * rate, each emitting textured sprites, all driven by a Description shared
 * with every copy. update() advances the simulation; render() turns the
 * live particles into camera-facing quads.
 */
class ParticleSystem : public Visual {
public:
    /** What happens when a new emission or particle is wanted at the limit. */
    enum KillType : int { KILL_NONE, KILL_OLDEST, KILL_RANDOM, KILLTYPE_COUNT };
    /** Which texture frame a particle shows. */
    enum AnimationType : int { ANIM_LOOP, ANIM_LIFE, ANIM_RANDOM, ANIMATIONTYPE_COUNT };
    /** Which way a sprite points up. */
    enum ViewType : int { VIEW_CAMERAUP, VIEW_WORLDUP, VIEWTYPE_COUNT };

    class Description;

    /** One sprite; filled at birth, not by construction. */
    struct Particle {
        float age;
        float lifeTime;
        float rotation;
        float elasticity;
        float size;
        float sizeSpeed;
        math::float3 color;
        float alpha;
        math::float3 colorSpeed;
        float alphaSpeed;
        float rotationSpeed;
        float rotationAcceleration;
        int frame;
        math::float3 velocity;
        math::float3 position;
        math::float3x3 basis;
    };

    /**
     * One emitter. Copies assign into the existing particle storage, so
     * removing and relaunching emissions keeps the room reserved for them.
     */
    struct Emission {
        float age = 0;
        float stopTime = 0;
        float lifeTime = 0;
        float emitCounter = 0;
        math::float3 position{0, 0, 0};
        lang::Array<Particle> particles;

        Emission() = default;
        Emission(const Emission&) = default;
        Emission& operator=(const Emission&) = default;
    };

    /**
     * Reads and checks fileName, then gets its texture and shader from
     * manager (the installed one when null); an empty path stands for the
     * file's folder. A file of more than 16 KiB is refused unread:
     * io::IOException "Failed to open {0}: too large, over 16384 bytes".
     */
    ParticleSystem(gr::Context* context, const lang::String& fileName, ResourceManager* manager,
                   const lang::String& texturePath, const lang::String& shaderPath);
    /** Shares description, which has its texture and shader already. */
    explicit ParticleSystem(Description* description);
    /** Shares the description and starts afresh with other's delay, parent velocity and user normal. */
    ParticleSystem(const ParticleSystem& other);
    ~ParticleSystem() override;

    Node* clone() const override;
    void render(gr::Context* context, Camera* camera, int priority) override;
    void getShaders(lang::Array<gr::Shader*>& shaders) override;
    /** update() sets the bound. */
    void computeBound() override {}

    void load(gr::Context* context, const lang::String& fileName, ResourceManager* manager,
              const lang::String& texturePath, const lang::String& shaderPath);
    void update(float dt);
    void restart();
    void reset();
    void refreshCachedValues();

    void setDelay(float seconds) { m_delay = seconds; }
    void setParentVelocity(const math::float3& velocity) { m_parentVelocity = velocity; }
    /** Particles born from now on face normal; restart() returns to the description's. */
    void setUserNormal(const math::float3& normal);

    Description* description() const { return m_description; }
    const lang::Array<Emission>& emissions() const { return m_emissions; }
    /** Live particles over all emissions. */
    int particles() const;
    float time() const { return m_time; }
    float stopTime() const { return m_stopTime; }
    float delay() const { return m_delay; }
    const math::float3& parentVelocity() const { return m_parentVelocity; }
    const math::float3x3& userNormalBasis() const { return m_userNormalBasis; }

    /** 0 below 2, else how often n halves before it reaches 1. */
    static int log2i(int n);

    /** The index of the exactly equal table name; the count of the enumeration when none is. */
    static KillType toKillType(const char* name);
    static AnimationType toAnimationType(const char* name);
    static ViewType toViewType(const char* name);

    /**
     * A new last entry while items holds fewer than max, else an entry to
     * reuse as kill says: a random one, the oldest with an age above 0, or
     * none (null).
     */
    template <class T>
    static T* getNew(lang::Array<T>& items, int max, KillType kill);
    /** Removes the entries past their life time, moving the last entry into each hole. */
    template <class T>
    static void killOld(lang::Array<T>& items);

private:
    lang::Ptr<Description> m_description;
    lang::Array<Emission> m_emissions;
    float m_time;
    float m_timeSinceRender;
    float m_emissionCounter;
    float m_stopTime;
    float m_lifeTime;
    float m_delay;
    math::float3 m_parentVelocity;
    math::float3x3 m_userNormalBasis;
    lang::Ptr<gr::Primitive> m_primitive;

    void launch(Emission& e);
    void bear(Particle& p, const Emission& e, const math::float3x4& world);
    void advance(Particle& p, float dt, float period, float gravityStep, math::float3* boxMin, math::float3* boxMax);

    void renderGLES2(gr::Context* context, Camera* camera);
    void renderDX(gr::Context* context, Camera* camera);
    void renderN3D(gr::Context* context, Camera* camera);
    /** Draws the primitive's range with the description's shader, the given matrices set to the identity. */
    void draw(std::initializer_list<int> identities);
    /** Particles one render may write. */
    int renderCapacity() const;
};

/** The file's words for the enumerations, in enumeration order. */
extern const char* const KILL_NAMES[ParticleSystem::KILLTYPE_COUNT];
extern const char* const ANIM_NAMES[ParticleSystem::ANIMATIONTYPE_COUNT];
extern const char* const VIEW_NAMES[ParticleSystem::VIEWTYPE_COUNT];

template <class T>
T* ParticleSystem::getNew(lang::Array<T>& items, int max, KillType kill) {
    const int size = items.size();
    if (size < max) {
        items.resize(size + 1);
        return &items[size];
    }
    if (size < 1)
        return nullptr;
    if (kill == KILL_RANDOM)
        return &items[std::rand() % size];
    if (kill != KILL_OLDEST)
        return nullptr;
    T* oldest = nullptr;
    for (T& item : items) {
        if (item.age > 0 && (!oldest || item.age > oldest->age))
            oldest = &item;
    }
    return oldest;
}

template <class T>
void ParticleSystem::killOld(lang::Array<T>& items) {
    for (int i = 0; i < items.size();) {
        if (items[i].lifeTime > 0 && items[i].age >= items[i].lifeTime) {
            const int last = items.size() - 1;
            if (i != last)
                items[i] = items[last];
            items.resize(last);
        } else {
            ++i;
        }
    }
}

} // namespace hgr

#endif
