/*
 * Wraps the Box2D calls the game's physics code makes. These are world creation with sleeping on,
 * forces kept between steps and the listener and filter installed; fixture records kept in the
 * pointer-sized user data; forces and impulses that wake the body; spring settings for distance
 * joints; and guards that turn a call made during a world step, or a non-finite number, into a
 * lua::LuaException. Every function is static and keeps no state of its own. Both setSpring
 * overloads take their settings from one shared helper, then write them either to a definition or
 * to a live joint.
 */
#include "Box2DAdapter.h"

#include <lua/LuaException.h>

#include <cfloat>
#include <cmath>
#include <cstdint>

// The game's physics is tuned to these settings; headers of another build fail here.
static_assert(b2_linearSlop == 0.05f, "Box2D built with another linear slop");
static_assert(b2_linearSleepTolerance == 0.1f, "Box2D built with another sleep tolerance");
static_assert(b2_timeToSleep == 0.25f, "Box2D built with another time to sleep");

b2World* Box2DAdapter::createWorld(const b2Vec2& gravity, b2ContactListener* listener, b2ContactFilter* filter) {
    b2World* world = new b2World(gravity);
    world->SetAllowSleeping(true);
    // Forces applied to bodies persist across steps until the caller clears them.
    world->SetAutoClearForces(false);
    world->SetContactListener(listener);
    world->SetContactFilter(filter);
    return world;
}

void Box2DAdapter::setRecord(b2FixtureDef& def, void* record) {
    // The record pointer is stored as the integer user data that Box2D carries; record() casts it
    // back, so null round-trips as 0.
    def.userData.pointer = reinterpret_cast<uintptr_t>(record);
}

void* Box2DAdapter::record(const b2Fixture* fixture) {
    // The const_cast is needed to call GetUserData through the const pointer; the call only reads
    // the stored value.
    return reinterpret_cast<void*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

void Box2DAdapter::setActive(b2Body* body, bool active) {
    body->SetEnabled(active);
}

void Box2DAdapter::applyForce(b2Body* body, const b2Vec2& force, const b2Vec2& point) {
    // The true flag wakes the body so the force takes effect on the next step.
    body->ApplyForce(force, point, true);
}

void Box2DAdapter::applyLinearImpulse(b2Body* body, const b2Vec2& impulse, const b2Vec2& point) {
    body->ApplyLinearImpulse(impulse, point, true);
}

void Box2DAdapter::wakeNeighbours(b2Body* body) {
    // Sleeping bodies never update their contacts, so a resting stack's are not marked touching.
    for (b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next) {
        // Walks every contact edge, including those whose fixtures only have overlapping bounds,
        // and wakes only the dynamic bodies on the other side.
        if (edge->other->GetType() == b2_dynamicBody)
            edge->other->SetAwake(true);
    }
}

float Box2DAdapter::transformAngle(const b2Body* body) {
    // Reads the angle from the rotation rather than from the body's accumulated angle, which can
    // grow past pi after spinning.
    return body->GetTransform().q.GetAngle();
}

namespace {

/** Stiffness and damping of the spring, and the lengths it may take between. */
struct Spring {
    float stiffness = 0.0f;
    float damping = 0.0f;
    // These lengths are left unset here; spring() always assigns them.
    float minLength;
    float maxLength;
};

Spring spring(float frequencyHz, float dampingRatio, float length, const b2Body* a, const b2Body* b) {
    Spring s;
    s.minLength = length;
    s.maxLength = length;
    // A frequency of 0 or below keeps stiffness 0 and both lengths at the rest length, which makes
    // a rigid rod. A positive frequency takes stiffness and damping from both bodies' masses and
    // frees the length range, so the spring pulls and pushes.
    if (frequencyHz > 0.0f) {
        b2LinearStiffness(s.stiffness, s.damping, frequencyHz, dampingRatio, a, b);
        s.minLength = 0.0f;
        s.maxLength = FLT_MAX;
    }
    return s;
}

} // namespace

void Box2DAdapter::setSpring(b2DistanceJointDef& def, float frequencyHz, float dampingRatio) {
    const Spring s = spring(frequencyHz, dampingRatio, def.length, def.bodyA, def.bodyB);
    def.stiffness = s.stiffness;
    def.damping = s.damping;
    def.minLength = s.minLength;
    def.maxLength = s.maxLength;
}

void Box2DAdapter::setSpring(b2DistanceJoint* joint, float frequencyHz, float dampingRatio) {
    const Spring s = spring(frequencyHz, dampingRatio, joint->GetLength(), joint->GetBodyA(), joint->GetBodyB());
    joint->SetStiffness(s.stiffness);
    joint->SetDamping(s.damping);
    // The lengths clamp each other: widen first, then narrow.
    joint->SetMaxLength(FLT_MAX);
    joint->SetMinLength(s.minLength);
    joint->SetMaxLength(s.maxLength);
}

void Box2DAdapter::checkUnlocked(const b2World* world, const char* function) {
    // IsLocked is true while the world steps, which covers contact-listener callbacks; the script
    // gets an error instead of Box2D changing the world mid-step.
    if (world->IsLocked())
        throw lua::LuaException(lang::Format("{0}: not allowed inside a collision callback", function));
}

float Box2DAdapter::checkFinite(float value, const char* function, int position) {
    // The value is returned so the check can wrap an argument inline.
    if (!std::isfinite(value))
        throw lua::LuaException(lang::Format("{0}: {1} is not a finite number", function, position));
    return value;
}

float Box2DAdapter::checkFinite(float value, const char* function, const lang::String& key) {
    if (!std::isfinite(value))
        throw lua::LuaException(lang::Format("{0}: {1} is not a finite number", function, key));
    return value;
}
