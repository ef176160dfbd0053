#ifndef BOX2DADAPTER_H
#define BOX2DADAPTER_H

#include <box2d/box2d.h>

#include <lang/String.h>

/**
 * The game logic's calls into Box2D 2.4.1, in the terms its physics code was
 * written in (a world with a sleep flag, fixture records, active bodies, forces
 * at points, spring distance joints), and the guards that turn script misuse
 * into a script error before Box2D sees it.
 */
class Box2DAdapter {
public:
    /** A world with gravity and sleeping allowed, forces kept between steps, and the listener and filter installed. */
    static b2World* createWorld(const b2Vec2& gravity, b2ContactListener* listener, b2ContactFilter* filter);

    /** Ties a record to the fixture the definition makes; null ties none. */
    static void setRecord(b2FixtureDef& def, void* record);
    /** The record tied to the fixture, null for none. */
    static void* record(const b2Fixture* fixture);

    static void setActive(b2Body* body, bool active);
    /** Force and impulse at a world point; they wake a sleeping dynamic body and do nothing to others. */
    static void applyForce(b2Body* body, const b2Vec2& force, const b2Vec2& point);
    static void applyLinearImpulse(b2Body* body, const b2Vec2& impulse, const b2Vec2& point);

    /**
     * Wakes every body that shares a contact with this one, touching or with overlapping bounds: a
     * body about to go takes no sleeping stack's support with it.
     */
    static void wakeNeighbours(b2Body* body);

    /** The body's angle in -pi..pi. */
    static float transformAngle(const b2Body* body);

    /**
     * A distance joint definition or joint as a spring of frequencyHz and
     * dampingRatio that pulls both ways; frequency 0 makes it rigid at its length.
     */
    static void setSpring(b2DistanceJointDef& def, float frequencyHz, float dampingRatio);
    static void setSpring(b2DistanceJoint* joint, float frequencyHz, float dampingRatio);

    /** @exception lua::LuaException "{function}: not allowed inside a collision callback" while the world steps. */
    static void checkUnlocked(const b2World* world, const char* function);
    /** @exception lua::LuaException "{function}: {position} is not a finite number" for NaN and infinities. */
    static float checkFinite(float value, const char* function, int position);
    static float checkFinite(float value, const char* function, const lang::String& key);
};

#endif
