// The frame step and the script functions that set what it uses.
#include "GameLua.h"
#include "Particles.h"

#include "Box2DAdapter.h"

#include <audio/AudioOutput.h>
#include <framework/App.h>
#include <game/Resources.h>
#include <gr/Context.h>
#include <lang/Float.h>
#include <lang/Math.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The fixed physics step: stepWorld runs as many whole steps as the accumulated frame time covers.
const float STEP = 1.0f / 30.0f;
/** A sub-step that leaves at most this much in the accumulator takes a snapshot. */
const float SNAPSHOT_WINDOW = 2.0f / 30.0f;
const float PI = lang::Math::PI;
const float TWO_PI = 2.0f * lang::Math::PI;
// About 180 / pi.
const float DEGREES_PER_RADIAN = 57.2958f;
/** Below this depth an object has fallen out of the level. */
const float FALL_OUT_DEPTH = 20.0f;
// GETTING_UP_TIME is in seconds and GETTING_UP_SPIN in radians per second, both used by
// processObject.
const float GETTING_UP_TIME = 3.0f;
const float GETTING_UP_SPIN = 2.0f;

/** The angle taken modulo 2 pi into 0 .. 2 pi. */
float wrapTurn(float angle) {
    // For example, -1 gives about 5.283 and 7 gives about 0.717.
    float a = std::fmod(angle, TWO_PI);
    return a < 0.0f ? a + TWO_PI : a;
}

/** A colour channel: at least 0, truncated, 255 above 255; NaN gives 0. */
unsigned int channel(float value) {
    if (!(value > 0.0f))
        return 0;
    return value > 255.0f ? 255u : static_cast<unsigned int>(value);
}

} // namespace

// The order matters. Screen size, zoom and touches are published before the script's "update"
// runs. Physics and object processing happen only while enabled and publish the motion flags. The
// rolling sounds are then set from the volumes this frame gathered, and particles update last.
void GameLua::update(float dt) {
    startAudioAsAsked();
    setNumber("screenWidth", static_cast<float>(m_context->width()));
    setNumber("screenHeight", static_cast<float>(m_context->height()));
    publishZoom();
    publishTouches();
    FrameMotion motion;
    if (m_physicsEnabled) {
        stepWorld(dt);
        processObjects(dt, motion);
        setBoolean("hasMovingObjects", motion.moving);
        setBoolean("hasAwakeObjects", motion.awake);
        setBoolean("hasMovingObjectsZeroTolerance", motion.movingZeroTolerance);
        updateJointAnchors();
    }
    playRollingSound("wood_rolling", motion.woodVolume, m_woodRollingClip);
    playRollingSound("rock_rolling", motion.rockVolume, m_rockRollingClip);
    playRollingSound("light_rolling", motion.lightVolume, m_lightRollingClip);
    handOverUpdateCheck();
    saveWaitingBestScores(0);
    callProtected("update", dt, dt);
    if (m_physicsEnabled)
        m_particles->update(dt, true, m_context);
}

void GameLua::draw() {
    callProtected("draw");
    drawWindowResizer();
}

// Before compile has succeeded there is no script to notify.
void GameLua::activate(bool active) {
    if (m_ready)
        call(active ? "gameResumed" : "gamePaused");
}

void GameLua::startAudioAsAsked() {
    const AppLink* link = appLink();
    if (!link || !link->audioActive() || !isTable("settings"))
        return;
    const lua::LuaTable settings = getTable("settings");
    if (settings.isBoolean("audioEnabled") && settings.getBoolean("audioEnabled") && m_resources->getAudioOutput())
        m_resources->startAudioOutput();
}

void GameLua::publishZoom() {
    const AppLink* link = appLink();
    if (!link || link->zoom() == link->previousZoom())
        return;
    const double level = isNil("zoomLevel") ? 0.0 : getNumber("zoomLevel");
    // Adds half the zoom change, with a nil zoomLevel read as 0. Going from previous zoom 1 to
    // zoom 3 with zoomLevel nil gives 1.
    setNumber("zoomLevel", static_cast<float>(level + (static_cast<double>(link->zoom()) - link->previousZoom()) * 0.5));
}

// A fresh table replaces "touches" each frame, keyed by the touch id in decimal. Id 7 becomes
// touches["7"] = { x, y }. A repeated id overwrites its entry, while touchcount still counts every
// touch.
void GameLua::publishTouches() {
    const lang::Array<framework::TouchEvent>& touches = m_app->touches();
    lua::LuaTable table(state());
    for (const framework::TouchEvent& touch : touches) {
        lua::LuaTable position(state());
        position.setNumber("x", static_cast<float>(touch.x));
        position.setNumber("y", static_cast<float>(touch.y));
        char id[16];
        std::snprintf(id, sizeof(id), "%d", touch.id);
        table.setTable(lua::LuaTable::Key(static_cast<const char*>(id)), position);
    }
    setTable("touches", table);
    setNumber("touchcount", static_cast<float>(touches.size()));
}

// Each step runs 10 velocity and 10 position iterations. For example, an accumulator of 0.01 plus
// dt 0.1 gives three steps, leaving 0.0767, 0.0433 and 0.01. Snapshots follow the last two steps,
// since those are within 2/30, and interpolation then blends them with alpha 0.3.
void GameLua::stepWorld(float dt) {
    m_accumulator += dt;
    // A callback that turns stepping off stops the world at that step, whatever the frame time.
    while (m_physicsEnabled && m_accumulator >= STEP) {
        m_world->Step(STEP, 10, 10);
        m_accumulator -= STEP;
        if (m_contactError) {
            // The world is unlocked again: the callback's error ends the frame here.
            const std::exception_ptr error = m_contactError;
            m_contactError = nullptr;
            // The error leaves update here, before "removeBlocks", the queued velocities and the
            // script's "update" run.
            std::rethrow_exception(error);
        }
        call("removeBlocks");
        for (ObjectTable::Iterator it = m_objects.begin(); it != m_objects.end(); ++it) {
            RenderObjectData& r = *it.value();
            if (r.m_velocityQueued) {
                // Velocities queued by scripts are applied between steps, so each takes effect on
                // the next step.
                r.m_body->SetLinearVelocity(b2Vec2(r.m_queuedVelocityX, r.m_queuedVelocityY));
                r.m_velocityQueued = false;
            }
        }
        if (m_accumulator <= SNAPSHOT_WINDOW)
            takeSnapshot();
    }
    // Forces are cleared once, after all of this frame's sub-steps.
    m_world->ClearForces();
    interpolatePoses();
    runDestroyTimers(dt);
}

// The index flips first, so the new pose goes into one slot and the other keeps the previous pose.
// Sleeping bodies keep both old poses. Birds with mass become bullets.
void GameLua::takeSnapshot() {
    m_snapshotIndex = m_snapshotIndex == 0 ? 1 : 0;
    for (ObjectTable::Iterator it = m_objects.begin(); it != m_objects.end(); ++it) {
        RenderObjectData& r = *it.value();
        b2Body* body = r.m_body;
        if (!body->IsAwake())
            continue;
        const b2Vec2& p = body->GetPosition();
        r.m_snapshot[m_snapshotIndex] = {p.x, p.y, Box2DAdapter::transformAngle(body)};
        if (r.m_isBird && body->GetMass() != 0.0f)
            body->SetBullet(true);
    }
}

void GameLua::interpolatePoses() {
    // alpha is the fraction of a step left unsimulated, and weights the newer snapshot.
    const float alpha = m_accumulator / STEP;
    const float beta = 1.0f - alpha;
    for (ObjectTable::Iterator it = m_objects.begin(); it != m_objects.end(); ++it) {
        RenderObjectData& r = *it.value();
        if (!r.m_body->IsAwake())
            continue;
        const Pose& n = r.m_snapshot[m_snapshotIndex];
        const Pose& o = r.m_snapshot[m_snapshotIndex == 0 ? 1 : 0];
        r.m_x = n.x * alpha + o.x * beta;
        r.m_y = n.y * alpha + o.y * beta;
        // Across the -pi/pi seam the older angle is moved a whole turn toward the newer.
        if (std::fabs(n.angle - o.angle) < PI)
            r.m_angle = o.angle * beta + n.angle * alpha;
        else if (n.angle > o.angle)
            r.m_angle = n.angle * alpha + (o.angle + TWO_PI) * beta;
        else
            r.m_angle = n.angle * alpha + (o.angle - TWO_PI) * beta;
    }
}

void GameLua::runDestroyTimers(float dt) {
    for (ObjectTable::Iterator it = m_objects.begin(); it != m_objects.end(); ++it) {
        RenderObjectData& r = *it.value();
        if (!r.m_destroyTimerActive)
            continue;
        r.m_destroyTimer -= dt;
        // When a timer expires, the block's strength is set to 0 and it is added to m_deadBlocks,
        // once only, because the timer is then turned off.
        if (r.m_destroyTimer <= 0.0f) {
            worldRecord(r.m_name).setNumber("strength", 0.0f);
            m_deadBlocks.setTable(r.m_name, r.m_record);
            r.m_destroyTimerActive = false;
        }
    }
}

void GameLua::processObjects(float dt, FrameMotion& motion) {
    // The callbacks may create and remove objects: walk the records present
    // now, each kept alive until the pass ends.
    lang::Array<lang::Ptr<RenderObjectData> > pass;
    for (ObjectTable::Iterator it = m_objects.begin(); it != m_objects.end(); ++it)
        pass.add(it.value());
    // k is the 1-based place in this pass. Records without a body still advance it, and wobble
    // uses it for the phase.
    int k = 1;
    for (const lang::Ptr<RenderObjectData>& record : pass) {
        if (record->m_body)
            processObject(*record, k, dt, motion);
        ++k;
    }
}

// A body is handled if it is awake now or was awake last frame, and has positive mass. For it, the
// interpolated pose is published, leaving the level marks it frozen, and the motion flags are
// raised. Moving means a speed above 3 (speed2 above 9) or a spin above 0.1 rad/s.
void GameLua::processObject(RenderObjectData& r, int k, float dt, FrameMotion& motion) {
    b2Body* b = r.m_body;
    const b2Vec2 v = b->GetLinearVelocity();
    const float w = b->GetAngularVelocity();
    const float absW = std::fabs(w);
    const float mass = b->GetMass();
    float speed2 = 0.0f;
    float direction = 0.0f;
    if ((r.m_wasAwake || b->IsAwake()) && mass > 0.0f) {
        r.m_record.setNumber("x", r.m_x);
        r.m_record.setNumber("y", r.m_y);
        if (r.m_y > FALL_OUT_DEPTH || r.m_x < m_levelMinX || r.m_x > m_levelMaxX || r.m_y < m_levelMinY)
            r.m_record.setBoolean("frozen", true);
        speed2 = v.x * v.x + v.y * v.y;
        direction = std::atan2(v.y, v.x) * DEGREES_PER_RADIAN;
        if (speed2 > 0.0f && !r.m_isBird && !r.m_ignoredByMotionChecks)
            motion.movingZeroTolerance = true;
        worldRecord(r.m_name);
        if (speed2 > 9.0f || absW > 0.1f) {
            if (!r.m_ignoredByMotionChecks)
                motion.moving = true;
            if (r.m_mirrorByDirection && std::fabs(v.x) > 3.0f)
                r.m_mirrored = !(v.x < 0.0f);
        }
        const float tilt = wrapTurn(b->GetAngle());
        // A resting character that is tilted between a quarter and seven quarters of pi, with no
        // joints and no running timer, starts getting up.
        if (r.m_isCharacter && r.m_getsUp && !r.m_gettingUp && r.m_gettingUpTimer <= 0.0f && speed2 < 4.0f &&
            absW < 0.1f && !checkJointsForObject(r.m_name) && !r.m_upright && tilt > 0.25f * PI && tilt < 1.75f * PI) {
            r.m_gettingUp = true;
            r.m_gettingUpTimer = GETTING_UP_TIME;
            call("setAnimationByName", r.m_name, "getting_up");
            // The script call may remove the object, which clears its body.
            if (!r.m_body)
                return;
        }
        if (r.m_isBird || r.m_isCharacter || r.m_materialType == 4) {
            r.m_record.setNumber("xVel", v.x);
            r.m_record.setNumber("yVel", v.y);
            r.m_record.setNumber("angle", r.m_angle);
        }
        if (!r.m_isBird && r.m_isCircle) {
            // For example, a spin of 2, radius 20 and mass 5 give 2 * 20 / 400 * 5 = 0.5. Only the
            // loudest circle of each material counts.
            const float volume = std::min(1.0f, absW * r.m_radius / 400.0f * mass);
            float* loudest = r.m_materialType == 1   ? &motion.woodVolume
                             : r.m_materialType == 2 ? &motion.rockVolume
                             : r.m_materialType == 3 ? &motion.lightVolume
                                                     : nullptr;
            if (loudest && volume > *loudest)
                *loudest = volume;
        }
        motion.awake = true;
    }
    if (r.m_gettingUp) {
        const float t = r.m_gettingUpTimer -= dt;
        const float a = wrapTurn(b->GetAngle());
        bool done = false;
        // While time remains, the body is done once within 0.1 rad of upright, since 6.183 is
        // about 2 pi minus 0.1. Otherwise a slow spin is pushed to 2 rad/s, turning back through
        // the nearer side. After time runs out, it ends only when the body is spinning faster than
        // 0.1.
        if (t > 0.0f) {
            if (a < 0.1f || a > 6.183f) {
                done = true;
            } else if (absW < GETTING_UP_SPIN) {
                b->SetAngularVelocity(a <= PI ? -GETTING_UP_SPIN : GETTING_UP_SPIN);
                b->SetAwake(true);
            }
        } else {
            done = absW > 0.1f;
        }
        if (done) {
            r.m_gettingUp = false;
            r.m_gettingUpTimer = 0.0f;
            b->SetAngularVelocity(0.0f);
        }
    }
    if (r.m_animatedByScript && !r.m_gettingUp) {
        call("selectObjectAnimation", r.m_name, std::sqrt(speed2), direction, dt);
        if (!r.m_body)
            return;
    }
    // Keeping last frame's awake state lets a body that has just fallen asleep be processed once
    // more, so its final pose is published.
    r.m_wasAwake = r.m_body->IsAwake();
    if (r.m_wobbling)
        wobble(r, k, dt);
}

void GameLua::wobble(RenderObjectData& r, int k, float dt) {
    const float t = r.m_wobbleTime += dt;
    // The amplitude falls linearly from start times strength to 0 over one second, capped at 4.
    // For example, start 1, strength 2 and t 0.25 give 1.5.
    const float amplitude = std::min(4.0f, r.m_wobbleStart * (1.0f - t) * r.m_wobbleStrength);
    r.m_wobbleAmplitude = amplitude;
    if (amplitude <= 0.01f) {
        r.m_wobbling = false;
        r.m_wobbleAmplitude = 0.0f;
        r.m_wobbleStart = 0.0f;
        r.m_wobbleTime = 0.0f;
        return;
    }
    const int n = std::max(1, m_vozuv.size());
    // k / n is integer division, so the phase steps by pi/2 once for every n records.
    const float phase = static_cast<float>(k / n) * PI * 0.5f;
    const float theta = (amplitude * 100.0f + r.m_wobbleSpeed * 5.0f) * t + phase;
    r.m_scaleX = std::sin(theta) * amplitude + r.m_baseScaleX;
    // sin(theta + pi) is -sin(theta), so the y scale swells as the x scale shrinks.
    r.m_scaleY = std::sin(theta + PI) * amplitude + r.m_baseScaleY;
}

void GameLua::playRollingSound(const char* name, float volume, int& clip) {
    // A volume of 0, below 0 or NaN stops the sound. If it is already playing, the stored clip's
    // volume is changed. Otherwise a looping clip starts and its handle is kept in clip for later
    // changes.
    if (!(volume > 0.0f)) {
        m_resources->stopAudio(name);
    } else if (m_resources->isAudioPlaying(name)) {
        m_resources->getAudioOutput()->setClipVolume(clip, volume);
    } else {
        clip = m_resources->playAudio(name, volume, true, 2);
    }
}

// Script functions of the frame.

void GameLua::setBGColor(float r, float g, float b) {
    // Packed as 0xRRGGBB, so r 300, g 128.7, b -1 give 0xFF8000.
    m_bgColor = channel(r) << 16 | channel(g) << 8 | channel(b);
}

void GameLua::setPhysicsEnabled(bool enabled) {
    // Turning physics off also stops theme layers from scrolling and particles from updating.
    m_physicsEnabled = enabled;
}

bool GameLua::isPhysicsEnabled() {
    return m_physicsEnabled;
}

void GameLua::setPhysicsSimulationScale(float scale) {
    // drawThemeSprites divides by this scale to turn sprite positions into drawing units.
    m_physicsScale = scale;
}

void GameLua::setTopLeft(float x, float y) {
    m_topLeft = math::float2(x, y);
}

void GameLua::setLevelLimits(float minX, float minY, float maxX, float) {
    // processObject compares the interpolated positions against these saturated integer limits.
    // The particles get the horizontal limits.
    m_levelMinX = lang::Float::toIntSaturated(minX);
    m_levelMinY = lang::Float::toIntSaturated(minY);
    m_levelMaxX = lang::Float::toIntSaturated(maxX);
    m_particles->setLevelLimits(minX, maxX);
}
