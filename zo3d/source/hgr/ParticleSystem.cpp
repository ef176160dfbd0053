/*
 * A scene node that simulates and draws particles from a description. load() reads the description
 * file and fetches its texture and shader through a resource manager; refreshCachedValues() and
 * then restart() reserve buffers, lay out the texture frame grid and reset timers and random
 * limits. update() launches emissions and particles at random rates, ages them and records their
 * bound box. render() marks the system as seen and fills one dynamic primitive with sprite quads
 * in the path for the context's platform, then draws it with every shader pass. Copies share one
 * description.
 */
#include <hgr/ParticleSystem.h>

#include "VectorOps.h"

#include <gr/Context.h>
#include <gr/Primitive.h>
#include <gr/Shader.h>
#include <gr/Texture.h>
#include <hgr/Camera.h>
#include <hgr/DefaultResourceManager.h>
#include <hgr/ParticleSystemDescription.h>
#include <io/FileInputStream.h>
#include <io/PathName.h>
#include <lang/Debug.h>
#include <lang/Float.h>
#include <math/float4.h>
#include <math/float4x4.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

namespace hgr {

using gr::VertexFormat;
using math::float2;
using math::float3;
using math::float3x3;
using math::float3x4;
using math::float4;

namespace {

const float DEG = 0.017453292f;
/** The particles whose six vertices a 16-bit index reaches: 65535 / 6. */
const int MAX_RENDERED = 10922;
// A particle counts as behind the near plane unless its camera-space z exceeds front by at least
// this much.
const float NEAR_MARGIN = 1e-5f;
/** A few times the largest description there is (1.8 KB): its text is read whole. */
const int MAX_DESCRIPTION_BYTES = 16 * 1024;

/** a / 2 rounded towards minus infinity. */
int half(int a) { return a >= 0 ? a / 2 : -((1 - a) / 2); }

/** The frame a LIFE animation shows at age; 0 without a life time. */
int lifeFrame(float age, float lifeTime, int frames) {
    if (!(lifeTime > 0))
        return 0;
    // With age 0.5, life 2 and 8 frames, f is 2 and frame 2 is shown; an age past the life clamps
    // to the last frame, 7.
    const float f = age / lifeTime * frames;
    if (!(f >= 0))
        return 0;
    return f >= frames ? frames - 1 : static_cast<int>(f);
}

/** The four bytes of a vertex colour, blue first, each clamped to 0..255. */
void packColor(const float3& color, float alpha, unsigned char* out) {
    const float c[4] = {color.z, color.y, color.x, alpha};
    for (int i = 0; i < 4; ++i) {
        const float v = c[i] * 255;
        // Values outside 0..255, and NaN, are clamped rather than left to wrap in the byte
        // conversion.
        out[i] = static_cast<unsigned char>(v > 0 ? (v < 255 ? v : 255) : 0);
    }
}

/** The per-particle values every path shares. */
struct QuadSetup {
    // Radians added to or taken from each sprite's rotation so that WORLDUP sprites stay upright.
    float viewAngle;
    // The camera's near distance, used together with NEAR_MARGIN for culling.
    float front;
    // Points into the camera's cached view transform, so it is valid only while that cache is
    // valid.
    const float3x4* view;

    /**
     * The turn of a camera-facing sprite. The view angle keeps a WORLDUP
     * sprite upright with y growing downwards; where y grows upwards it
     * turns the other way.
     */
    float turn(const ParticleSystem::Particle& p, bool yDown) const {
        return yDown ? p.rotation + viewAngle : p.rotation - viewAngle;
    }

    /** The particle in camera space, or false when it lies before the near plane. */
    bool inView(const float3& world, float3* camera) const {
        *camera = view->transform(world);
        return !(camera->z < front + NEAR_MARGIN);
    }

    /** The four camera-space corners of a sprite stretched along its velocity. */
    void stretched(const ParticleSystem::Particle& p, const float3& v, float3* corners) const {
        // The velocity in camera space, scaled by elasticity, gives the half-length e along the
        // motion; s is the half-width perpendicular to it in the screen plane.
        const float3 e = view->rotate(p.velocity) * p.elasticity;
        const float3 s = math::normalize0(float3(-e.y, e.x, 0)) * (p.size * 0.5f);
        corners[0] = v - e + s;
        corners[1] = v + e + s;
        corners[2] = v + e - s;
        corners[3] = v - e - s;
    }
};

/** The turn that keeps a WORLDUP sprite upright on the screen; 0 for CAMERAUP. */
float viewAngle(const Camera* camera, ParticleSystem::ViewType view) {
    if (view != ParticleSystem::VIEW_WORLDUP)
        return 0;
    const float3x4& world = camera->cachedWorldTransform();
    const float3 x = column(world, 0), y = column(world, 1), z = column(world, 2);
    const float3 worldUp(0, 1, 0);
    // World up projected onto the plane facing the camera; looking straight up or down leaves
    // nothing, and the camera's own y is used instead, which gives angle 0.
    float3 up = math::normalize0(worldUp - z * dot(z, worldUp));
    if (!(dot(up, up) > lang::Float::MIN_VALUE))
        up = y;
    // Clamping keeps acos defined when rounding pushes the dot product just past ±1.
    const float a = std::acos(std::min(std::max(dot(y, up), -1.f), 1.f));
    // The sign says on which side of the camera's y the projected up lies.
    return dot(x, up) < 0 ? -a : a;
}

/** The camera's view of system; false when the camera did not gather it. */
bool prepare(const ParticleSystem& system, const Camera* camera, QuadSetup* setup) {
    // Fails when the camera holds no cached transform for this system.
    if (!camera->cachedTransform(&system))
        return false;
    setup->viewAngle = viewAngle(camera, system.description()->textureView);
    setup->front = camera->front();
    setup->view = &camera->cachedViewTransform();
    return true;
}

/** U and V of an unstretched sprite of half-size s turned by a. */
void sides(float s, float a, float2* u, float2* v) {
    // An unturned sprite skips the trigonometry.
    if (a != 0) {
        const float c = std::cos(a), sn = std::sin(a);
        *u = float2(s * c, s * sn);
        *v = float2(-s * sn, s * c);
    } else {
        *u = float2(s, 0);
        *v = float2(0, s);
    }
}

/** Texture coordinates of corners K0..K3 for frame. */
void frameCorners(const ParticleSystem::Description& d, int frame, float2* uv) {
    const int n = d.m_frameColumns > 0 ? d.m_frameColumns : 1;
    const float f = d.m_frameScale;
    // Frames fill an n-by-n grid row by row: with 4 frames n is 2 and f is 0.5, so frame 3 is
    // column 1, row 1 at (0.5, 0.5).
    const float tu = (frame % n) * f, tv = (frame / n) * f;
    uv[0] = float2(tu, tv);
    uv[1] = float2(tu + f, tv);
    uv[2] = float2(tu + f, tv + f);
    uv[3] = float2(tu, tv + f);
}


/**
 * The corners of a stretched sprite projected to normalised x, y; false
 * when one lies before the near plane or its w degenerates.
 */
bool projectStretched(const QuadSetup& q, const math::float4x4& projection, const ParticleSystem::Particle& p,
                      const float3& v, float2* out) {
    float3 corners[4];
    q.stretched(p, v, corners);
    for (int i = 0; i < 4; ++i) {
        // Each corner is tested separately, since stretching can carry one corner past the near
        // plane while the centre stays in front.
        if (corners[i].z < q.front + NEAR_MARGIN)
            return false;
        const float4 c = projection * float4(corners[i], 1);
        if (!(c.w > lang::Float::MIN_VALUE))
            return false;
        out[i] = float2(c.x / c.w, c.y / c.w);
    }
    return true;
}

/** Half-sides U and V and the centre of the quad through projected corners P0..P3. */
void stretchedQuad(const float2* p, float2* u, float2* v, float2* centre) {
    *u = (p[2] - p[1]) * 0.5f;
    *v = (p[1] - p[0]) * 0.5f;
    *centre = (p[0] + p[2]) * 0.5f;
}

/** A locked pointer and pitch of one vertex data type, stepped vertex by vertex. */
struct Stream {
    unsigned char* data = nullptr;
    int pitch = 0;

    Stream(gr::Primitive* primitive, VertexFormat::DataType type) { primitive->getVertexDataPtr(type, &data, &pitch); }
    // The offset is computed as ptrdiff_t so that vertex * pitch cannot overflow an int.
    unsigned char* at(int vertex) const { return data + static_cast<ptrdiff_t>(vertex) * pitch; }
};

/**
 * Where projected quads go: normalised device coordinates scaled by xs and
 * ys (the shader path), or pixels around the viewport centre with y growing
 * downwards (the screen-space path).
 */
struct Screen {
    bool pixels;
    float xs;
    float ys;
    float cx = 0;
    float cy = 0;

    // For a 640 by 480 viewport at the origin, xs 320, ys 240, cx 320 and cy 240 map (0.5, 0.5) to
    // pixel (480, 120).
    float2 map(const float2& n) const { return pixels ? float2(cx + n.x * xs, cy - n.y * ys) : n; }
};

/**
 * Writes six vertices a visible particle into the locked primitive, at most
 * capacity particles: position (K.x, K.y, M.z, 1 / w), colour and texture
 * coordinate. Returns the vertices written, also set as the range end.
 */
int writeScreenQuads(const ParticleSystem& system, gr::Primitive* primitive, const math::float4x4& projection,
                     const QuadSetup& q, const Screen& screen, VertexFormat::DataType positionType, int capacity) {
    int vertices = 0;
    gr::ContextObject::Lock lock(primitive, gr::ContextObject::LOCK_WRITE);
    const Stream positions(primitive, positionType);
    const Stream colors(primitive, VertexFormat::DT_DIFFUSE);
    const Stream uvs(primitive, VertexFormat::DT_TEX0);
    for (const ParticleSystem::Emission& e : system.emissions()) {
        for (const ParticleSystem::Particle& p : e.particles) {
            float3 v;
            // Once capacity is reached, the remaining particles are passed over.
            if (vertices >= 6 * capacity || !q.inView(p.position, &v))
                continue;
            const float h = p.size * 0.5f;
            // Projects an offset of h at the particle's depth, so qh.x / qh.w is the sprite's
            // half-size in normalised x.
            const float4 qh = projection * float4(h, h, v.z, 1);
            if (!(qh.w > 1e-9f))
                continue;
            const float iw = 1.f / qh.w;
            // The projected centre, divided by w; its z becomes every corner's depth.
            const float4 m = projection * float4(v, 1) * iw;
            float2 u, w, c;
            if (p.elasticity == 0) {
                // The sides are turned in pixel units, so a rotated sprite stays square on a
                // non-square viewport; the shader path then divides each axis back to normalised
                // units.
                sides(qh.x * iw * screen.xs, q.turn(p, screen.pixels), &u, &w);
                if (!screen.pixels) {
                    u = float2(u.x / screen.xs, u.y / screen.ys);
                    w = float2(w.x / screen.xs, w.y / screen.ys);
                }
                c = screen.map(float2(m.x, m.y));
            } else {
                float2 corners[4];
                if (!projectStretched(q, projection, p, v, corners))
                    continue;
                for (float2& corner : corners)
                    corner = screen.map(corner);
                stretchedQuad(corners, &u, &w, &c);
            }
            // K0 is the top left corner; in pixels y grows downwards.
            if (screen.pixels)
                w = w * -1.f;
            const float2 k[4] = {c - u + w, c + u + w, c + u - w, c - u - w};
            float2 uv[4];
            frameCorners(*system.description(), p.frame, uv);
            unsigned char color[4];
            packColor(p.color, p.alpha, color);
            // Two triangles, 0-1-2 and 0-2-3, per particle without an index buffer, so each
            // particle takes six vertices.
            for (int corner : {0, 1, 2, 0, 2, 3}) {
                const float4 position(k[corner].x, k[corner].y, m.z, iw);
                std::memcpy(positions.at(vertices), &position, sizeof(position));
                std::memcpy(colors.at(vertices), color, sizeof(color));
                std::memcpy(uvs.at(vertices), &uv[corner], sizeof(uv[corner]));
                ++vertices;
            }
        }
    }
    // Limits drawing to the vertices written this frame.
    primitive->setVertexRangeEnd(vertices);
    return vertices;
}

} // namespace

ParticleSystem::ParticleSystem(gr::Context* context, const lang::String& fileName, ResourceManager* manager,
                               const lang::String& texturePath, const lang::String& shaderPath)
    : m_description(new Description), m_time(0), m_timeSinceRender(0), m_emissionCounter(0), m_stopTime(0),
      m_lifeTime(0), m_delay(0), m_parentVelocity(0, 0, 0), m_userNormalBasis(1) {
    setClassId(NODE_PARTICLESYSTEM);
    load(context, fileName, manager, texturePath, shaderPath);
}

ParticleSystem::ParticleSystem(Description* description)
    : m_description(description), m_time(0), m_timeSinceRender(0), m_emissionCounter(0), m_stopTime(0),
      m_lifeTime(0), m_delay(0), m_parentVelocity(0, 0, 0), m_userNormalBasis(1) {
    // Description-built systems load nothing: the texture and shader are whatever the given
    // description already holds.
    m_userNormalBasis.generateOrthonormalBasisFromZ(description->particleUserNormal);
    setClassId(NODE_PARTICLESYSTEM);
    refreshCachedValues();
    restart();
}

// The copy shares the description pointer and starts with no live particles.
ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Visual(other), m_description(other.m_description), m_time(0), m_timeSinceRender(0), m_emissionCounter(0),
      m_stopTime(0), m_lifeTime(0), m_delay(other.m_delay), m_parentVelocity(other.m_parentVelocity),
      m_userNormalBasis(1) {
    refreshCachedValues();
    restart();
    // Set after restart(), which resets the basis from the description; otherwise the copy would
    // lose a normal set through setUserNormal.
    m_userNormalBasis = other.m_userNormalBasis;
}

ParticleSystem::~ParticleSystem() = default;

Node* ParticleSystem::clone() const { return new ParticleSystem(*this); }

void ParticleSystem::load(gr::Context* context, const lang::String& fileName, ResourceManager* manager,
                          const lang::String& texturePath, const lang::String& shaderPath) {
    setName(fileName);
    const lang::String folder = io::PathName(fileName).parent().toString();
    const lang::String shaderFolder = shaderPath.length() > 0 ? shaderPath : folder;
    // An empty path means the folder of the description file.
    const lang::String textureFolder = texturePath.length() > 0 ? texturePath : folder;
    Description& d = *m_description;
    {
        // The stream is read with MAX_DESCRIPTION_BYTES as its limit, and the block closes it
        // before the description is checked.
        io::FileInputStream in(fileName, MAX_DESCRIPTION_BYTES);
        d.read(&in);
    }
    d.check(fileName);
    if (!manager)
        manager = DefaultResourceManager::get(context);
    d.m_texture = manager->getTexture(io::PathName(textureFolder, d.textureName).toString());
    d.m_shader = manager->getShader(io::PathName(shaderFolder, d.shaderName).toString(), 0);
    // The shader samples the texture under the name BASEMAP.
    d.m_shader->setTexture("BASEMAP", d.m_texture);
    refreshCachedValues();
    restart();
}

void ParticleSystem::refreshCachedValues() {
    const Description& d = *m_description;
    const int maxEmissions = std::max(0, d.systemMaxEmissions);
    const int maxParticles = std::max(0, d.emissionMaxParticles);
    // Room for every particle the limits allow, so that update allocates nothing; limits
    // beyond one render buffer would ask for gigabytes and grow on demand instead.
    if (static_cast<long long>(maxEmissions) * maxParticles <= MAX_RENDERED) {
        m_emissions.resize(maxEmissions);
        for (Emission& e : m_emissions)
            e.particles.resize(maxParticles);
        m_emissions.clear();
    }
    const int frames = std::max(1, d.textureFrames);
    // n is the integer square root: the loop raises it when sqrt rounds down, for example to 2.999
    // for 9 frames, so 9 frames give n 3 and a frame scale of 1/3.
    int n = static_cast<int>(std::sqrt(static_cast<double>(frames)));
    while (static_cast<long long>(n + 1) * (n + 1) <= frames)
        ++n;
    m_description->m_frameColumns = n;
    m_description->m_frameScale = 1.f / n;
}

void ParticleSystem::restart() {
    const Description& d = *m_description;
    m_time = 0;
    // Hugely negative, so update() never freezes a system that has not been rendered since the
    // restart.
    m_timeSinceRender = -lang::Float::MAX_VALUE;
    m_emissionCounter = 0;
    // Each restart draws new random stop and life times from the description's ranges.
    m_stopTime = d.systemStopTime.getRandomFloat();
    m_lifeTime = d.systemLifeTime.getRandomFloat();
    m_userNormalBasis.generateOrthonormalBasisFromZ(d.particleUserNormal);
    m_emissions.clear();
}

void ParticleSystem::reset() {
    refreshCachedValues();
    restart();
}

void ParticleSystem::setUserNormal(const float3& normal) { m_userNormalBasis.generateOrthonormalBasisFromZ(normal); }

int ParticleSystem::particles() const {
    int n = 0;
    for (const Emission& e : m_emissions)
        n += e.particles.size();
    return n;
}

int ParticleSystem::log2i(int n) {
    int log = 0;
    // The floor of the base-2 logarithm: 8 and 9 both give 3, and any n below 2 gives 0.
    while (n >= 2) {
        n >>= 1;
        ++log;
    }
    return log;
}

void ParticleSystem::launch(Emission& e) {
    const Description& d = *m_description;
    e.age = 0;
    // A new emission gets its own random stop time, life time and position offset, and starts with
    // no particles.
    e.stopTime = d.emissionStopTime.getRandomFloat();
    e.lifeTime = d.emissionLifeTime.getRandomFloat();
    e.emitCounter = 0;
    e.position = d.emissionPosition.getRandomFloat3();
    e.particles.clear();
}

void ParticleSystem::bear(Particle& p, const Emission& e, const float3x4& world) {
    const Description& d = *m_description;
    const float lifeTime = d.particleLifeTime.getRandomFloat();
    // A particle that never dies changes nothing over its life.
    const float perSecond = lifeTime > 0 ? 1.f / lifeTime : 0.f;
    p.age = 0;
    p.lifeTime = lifeTime;
    p.elasticity = d.particleSpriteElasticity.getRandomFloat();
    // Description angles are in degrees and are stored in radians.
    p.rotation = d.particleSpriteRotation.getRandomFloat() * DEG;
    p.size = d.particleStartSize.getRandomFloat();
    p.sizeSpeed = (d.particleEndSize.getRandomFloat() - p.size) * perSecond;
    const float startSpeed = d.particleSpriteStartRotationSpeed.getRandomFloat();
    const float endSpeed = d.particleSpriteEndRotationSpeed.getRandomFloat();
    p.rotationAcceleration = (endSpeed - startSpeed) * perSecond * DEG;
    p.rotationSpeed = startSpeed * DEG;
    p.frame = d.textureAnimation == ANIM_RANDOM ? std::rand() % std::max(1, d.textureFrames) : 0;
    // Start velocity and wind are rotated by the node's world transform, and the parent's velocity
    // is added unrotated.
    p.velocity = world.rotate(d.particleStartVelocity.getRandomFloat3() + d.wind) + m_parentVelocity;
    p.position = world.transform(d.particleStartPosition.getRandomFloat3() + e.position);
    p.basis = m_userNormalBasis;
    // Colour and opacity move from start to end over the life, like the size.
    p.color = d.particleStartColor.getRandomFloat3();
    p.colorSpeed = (d.particleEndColor.getRandomFloat3() - p.color) * perSecond;
    p.alpha = d.particleStartAlpha.getRandomFloat();
    p.alphaSpeed = (d.particleEndAlpha.getRandomFloat() - p.alpha) * perSecond;
}

void ParticleSystem::advance(Particle& p, float dt, float period, float gravityStep, float3* boxMin,
                             float3* boxMax) {
    const Description& d = *m_description;
    // The frame steps when this update crosses a period boundary: with period 0.1, age 0.25 and dt
    // 0.06, 0.05 + 0.06 reaches 0.1. At most one step is made per update, and a period of
    // MAX_VALUE never steps.
    if (std::fmod(p.age, period) + dt >= period) {
        const int frames = std::max(1, d.textureFrames);
        switch (d.textureAnimation) {
        case ANIM_LOOP:
            p.frame = (p.frame + 1) % frames;
            break;
        case ANIM_LIFE:
            p.frame = lifeFrame(p.age, p.lifeTime, frames);
            break;
        case ANIM_RANDOM:
            p.frame = std::rand() % frames;
            break;
        default:
            break;
        }
    }
    p.age += dt;
    // Rotation moves with the old speed before the speed is accelerated.
    p.rotation += p.rotationSpeed * dt;
    p.size += p.sizeSpeed * dt;
    p.rotationSpeed += p.rotationAcceleration * dt;
    p.color = p.color + p.colorSpeed * dt;
    p.alpha += p.alphaSpeed * dt;
    // Gravity changes the velocity before the position moves, so this step already uses the new
    // velocity.
    p.velocity.y += gravityStep;
    p.position = p.position + p.velocity * dt;
    // The box grows by the full size on every axis around the particle's position.
    const float3 size(p.size, p.size, p.size);
    for (const float3& corner : {p.position + size, p.position - size}) {
        *boxMin = float3(std::min(boxMin->x, corner.x), std::min(boxMin->y, corner.y), std::min(boxMin->z, corner.z));
        *boxMax = float3(std::max(boxMax->x, corner.x), std::max(boxMax->y, corner.y), std::max(boxMax->z, corner.z));
    }
}

void ParticleSystem::update(float dt) {
    const Description& d = *m_description;
    m_time += dt;
    // Nothing moves, and no time is counted, until the delay has passed.
    if (m_delay > m_time)
        return;
    // An unseen system freezes until it is drawn again.
    if (!d.particleUpdateAlways && m_emissions.size() > 0 && m_timeSinceRender > 1.0f && particles() > 0)
        return;
    m_timeSinceRender += dt;

    // Expired emissions go first, then expired particles in the remaining emissions.
    killOld(m_emissions);
    for (Emission& e : m_emissions)
        killOld(e.particles);

    // A negative stop time means the system never stops launching emissions; otherwise it launches
    // until the stop time after the delay.
    if (m_stopTime < 0 || m_stopTime > m_time - m_delay) {
        // Fractions carry over: a rate of 2.5 per second at dt 0.5 adds 1.25, launches one
        // emission and keeps 0.25.
        m_emissionCounter += d.systemRate.getRandomFloat() * dt;
        if (m_emissionCounter < 0) {
            m_emissionCounter = 0;
        } else {
            // Clamped so that a long dt cannot ask for more launches than the limit allows.
            m_emissionCounter = std::min(m_emissionCounter, static_cast<float>(d.systemMaxEmissions));
            for (; m_emissionCounter >= 1; m_emissionCounter -= 1) {
                // When getNew yields no slot, nothing is launched for that unit.
                if (Emission* e = getNew(m_emissions, d.systemMaxEmissions, d.systemLimitKill))
                    launch(*e);
            }
        }
    }

    const float period =
        d.textureFrameRate > lang::Float::MIN_VALUE ? 1.f / d.textureFrameRate : lang::Float::MAX_VALUE;
    const float gravityStep = d.gravity * dt;
    // Starts inverted so that the first particle corner sets the box; without particles it stays
    // inverted.
    float3 boxMin(MAX_BOUND, MAX_BOUND, MAX_BOUND);
    float3 boxMax(-MAX_BOUND, -MAX_BOUND, -MAX_BOUND);
    // Computed once per update, for every particle born in it.
    const float3x4 world = worldTransform();
    for (Emission& e : m_emissions) {
        e.age += dt;
        if (e.stopTime < 0 || e.stopTime > e.age) {
            e.emitCounter += d.emissionRate.getRandomFloat() * dt;
            if (e.emitCounter < 0) {
                e.emitCounter = 0;
            } else {
                e.emitCounter = std::min(e.emitCounter, static_cast<float>(d.emissionMaxParticles));
                for (; e.emitCounter >= 1; e.emitCounter -= 1) {
                    if (Particle* p = getNew(e.particles, d.emissionMaxParticles, d.emissionLimitKill))
                        bear(*p, e, world);
                }
            }
        }
        for (Particle& p : e.particles)
            advance(p, dt, period, gravityStep, &boxMin, &boxMax);
    }
    setBoundBoxWorld(boxMin, boxMax);
}

void ParticleSystem::getShaders(lang::Array<gr::Shader*>& shaders) {
    if (m_description->m_shader)
        shaders.add(m_description->m_shader);
}

void ParticleSystem::render(gr::Context* context, Camera* camera, int priority) {
    gr::Shader* shader = m_description->m_shader;
    if (!shader || shader->priority() != priority || m_emissions.size() == 0)
        return;
    // Marks the system as seen before the platform path runs, whichever path it is.
    m_timeSinceRender = 0;
    switch (context->platform()) {
    case gr::Context::PLATFORM_GLES2:
        renderGLES2(context, camera);
        break;
    case gr::Context::PLATFORM_DX:
        renderDX(context, camera);
        break;
    case gr::Context::PLATFORM_N3D:
        renderN3D(context, camera);
        break;
    default:
        lang::Debug::printf("Particle systems used but ParticleSystem::render() not implemented on this platform!\n");
        break;
    }
}

int ParticleSystem::renderCapacity() const {
    // Multiplied in long long and clamped: 100 emissions of 200 particles would be 20000, so 10922
    // is used.
    const long long limit = static_cast<long long>(std::max(0, m_description->systemMaxEmissions)) *
                            std::max(0, m_description->emissionMaxParticles);
    return static_cast<int>(std::min<long long>(limit, MAX_RENDERED));
}

void ParticleSystem::renderGLES2(gr::Context* context, Camera* camera) {
    QuadSetup q;
    if (!prepare(*this, camera, &q))
        return;
    const int capacity = renderCapacity();
    if (!m_primitive) {
        VertexFormat format;
        format.addPosition(VertexFormat::V4_32).addDiffuse(VertexFormat::V4_8).addTextureCoordinate(VertexFormat::V2_32);
        // The buffer is created once, sized for the capacity at first render.
        m_primitive = context->getDynamicPrimitive(gr::Primitive::PRIM_TRIANGLES, format, 6 * capacity, 0);
    }
    const gr::Rect& viewport = context->viewport();
    const int hw = half(viewport.right - viewport.left);
    const int hh = half(viewport.bottom - viewport.top);
    // At 90 or 270 degrees the screen's width and height swap, so the x and y scales swap too.
    const bool turned = context->orientation() == gr::Context::ORIENTATION_90 ||
                        context->orientation() == gr::Context::ORIENTATION_270;
    Screen screen;
    screen.pixels = false;
    screen.xs = static_cast<float>(turned ? hh : hw);
    screen.ys = static_cast<float>(turned ? hw : hh);
    if (writeScreenQuads(*this, m_primitive, context->projectionTransform(), q, screen, VertexFormat::DT_POSITION,
                         capacity) > 0)
        draw({gr::Shader::PROJTM});
}

void ParticleSystem::renderDX(gr::Context* context, Camera* camera) {
    QuadSetup q;
    if (!prepare(*this, camera, &q))
        return;
    const int capacity = renderCapacity();
    if (!m_primitive) {
        VertexFormat format;
        format.addTransformedPosition(VertexFormat::V4_32)
            .addDiffuse(VertexFormat::V4_8)
            .addTextureCoordinate(VertexFormat::V2_32);
        // Pre-transformed positions in pixels, so the draw sets no matrices.
        m_primitive = context->createPrimitive(gr::Primitive::PRIM_TRIANGLES, format, 6 * capacity, 0,
                                               gr::Context::UsageFlags(2));
    }
    const gr::Rect& viewport = context->viewport();
    Screen screen;
    screen.pixels = true;
    screen.xs = static_cast<float>(half(viewport.right - viewport.left));
    screen.ys = static_cast<float>(half(viewport.bottom - viewport.top));
    screen.cx = static_cast<float>(half(viewport.left + viewport.right));
    screen.cy = static_cast<float>(half(viewport.top + viewport.bottom));
    if (writeScreenQuads(*this, m_primitive, context->projectionTransform(), q, screen, VertexFormat::DT_POSITIONT,
                         capacity) > 0)
        draw({});
}

void ParticleSystem::renderN3D(gr::Context* context, Camera* camera) {
    QuadSetup q;
    if (!prepare(*this, camera, &q))
        return;
    const Description& d = *m_description;
    const int capacity = renderCapacity();
    if (!m_primitive) {
        VertexFormat format;
        format.addPosition(VertexFormat::V3_16).addTextureCoordinate(VertexFormat::V2_16);
        m_primitive = context->createPrimitive(gr::Primitive::PRIM_TRIANGLES, format, 4 * capacity, 6 * capacity,
                                               gr::Context::UsageFlags(2));
        // Texture coordinates are stored as 16-bit values times 4096, and this scale brings them
        // back: 0.5 is stored as 2048.
        m_primitive->setVertexTextureCoordinateScaleBias(float4(1.f / 4096, 0, 0, 0));
    }
    int quads = 0;
    {
        gr::ContextObject::Lock lock(m_primitive, gr::ContextObject::LOCK_WRITE);
        const Stream positions(m_primitive, VertexFormat::DT_POSITION);
        const Stream uvs(m_primitive, VertexFormat::DT_TEX0);
        unsigned short* indices = nullptr;
        int indexSize = 0;
        m_primitive->getIndexDataPtr(&indices, &indexSize);
        for (const Emission& e : m_emissions) {
            for (const Particle& p : e.particles) {
                float3 v;
                if (quads >= capacity || !q.inView(p.position, &v))
                    continue;
                const float h = p.size * 0.5f;
                float3 k[4];
                if (p.elasticity == 0) {
                    float3 r, up;
                    if (d.particleAlignedToUserNormal) {
                        // The user-normal basis is turned about its own z column by the sprite's
                        // rotation and view angle, and its x and y columns, taken into camera
                        // space, become the sprite's sides.
                        const float a = p.rotation + q.viewAngle;
                        float3x3 basis = p.basis;
                        if (a != 0)
                            basis = float3x3(basis.getColumn(2), a) * basis;
                        r = q.view->rotate(basis.getColumn(0)) * h;
                        up = q.view->rotate(basis.getColumn(1)) * h;
                    } else {
                        float2 u, w;
                        sides(h, q.turn(p, false), &u, &w);
                        r = float3(u, 0);
                        up = float3(w, 0);
                    }
                    k[0] = v - r + up;
                    k[1] = v + r + up;
                    k[2] = v + r - up;
                    k[3] = v - r - up;
                } else {
                    q.stretched(p, v, k);
                }
                float2 uv[4];
                frameCorners(d, p.frame, uv);
                // Four indexed vertices per quad, with indices into the 16-bit index buffer.
                const int b = 4 * quads;
                for (int i = 0; i < 4; ++i) {
                    VertexFormat::setData(VertexFormat::V3_16, positions.at(b + i), float4(k[i], 0));
                    VertexFormat::setData(VertexFormat::V2_16, uvs.at(b + i),
                                          float4(uv[i].x * 4096, uv[i].y * 4096, 0, 0));
                }
                // Wound b, b+2, b+1 and b, b+3, b+2, the opposite order of the screen-space paths.
                const int quadIndices[6] = {b, b + 2, b + 1, b, b + 3, b + 2};
                for (int i = 0; i < 6; ++i)
                    indices[6 * quads + i] = static_cast<unsigned short>(quadIndices[i]);
                ++quads;
            }
        }
        m_primitive->setVertexRangeEnd(4 * quads);
        m_primitive->setIndexRangeEnd(6 * quads);
    }
    if (quads > 0)
        draw({gr::Shader::WORLDTM, gr::Shader::VIEWTM});
}

void ParticleSystem::draw(std::initializer_list<int> identities) {
    gr::Shader* shader = m_description->m_shader;
    m_primitive->setShader(shader);
    // begin() returns the pass count, and the identity matrices are set only after it.
    const int passes = shader->begin();
    for (int param : identities)
        shader->setMatrix(gr::Shader::ParamType(param), math::float4x4(1));
    for (int i = 0; i < passes; ++i) {
        shader->beginPass(i);
        m_primitive->render();
        shader->endPass();
    }
    shader->end();
}

} // namespace hgr
