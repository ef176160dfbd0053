#ifndef ZO_GAME_TESTS_RAWBOX2D_H
#define ZO_GAME_TESTS_RAWBOX2D_H

#include <box2d/box2d.h>

/**
 * The host's physics built from Box2D's own calls, the peer that game-logic
 * tests and benchmarks compare the host with: a world as the host makes it and
 * bodies with the host's definitions.
 */
namespace rawbox2d {

/** Gravity (0, 20), sleeping allowed, forces kept until cleared. */
inline void setUp(b2World& world) {
    world.SetAllowSleeping(true);
    world.SetAutoClearForces(false);
}

/** A body with angular damping 1 and one fixture of the default filter. */
inline b2Body* body(b2World& world, b2BodyType type, float x, float y, const b2Shape& shape, float density,
                    float friction, float restitution) {
    b2BodyDef bd;
    bd.type = type;
    bd.position.Set(x, y);
    bd.angularDamping = 1;
    b2Body* body = world.CreateBody(&bd);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = density;
    fd.friction = friction;
    fd.restitution = restitution;
    body->CreateFixture(&fd);
    return body;
}

} // namespace rawbox2d

#endif
