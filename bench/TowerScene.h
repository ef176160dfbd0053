#ifndef ZO_BENCH_TOWERSCENE_H
#define ZO_BENCH_TOWERSCENE_H

#include "../source/tests/support/RawBox2D.h"

#include <box2d/box2d.h>

#include <string>
#include <vector>

/**
 * A 300-box pyramid on the ground and a ball thrown at it, as script text for
 * the host and as Box2D calls for the raw peer, with the same definitions.
 */
namespace towerscene {

const float STEP = 1.0f / 30.0f;
const int ROWS = 24; // 24 + 23 + ... + 1 = 300 boxes

inline float boxX(int row, int i) {
    return -ROWS * 0.5f + row * 0.5f + i * 1.0f;
}

inline float boxY(int row) {
    return 9.5f - row * 1.0f;
}

/** The scene's objects, named "ground", "b0" ... "b299" and "ball"; physics on. */
inline std::string script() {
    std::string text = "createBox('ground', '', 0, 10.5, 80, 1, 0, 0.6, 0, true, false, 0) ";
    int n = 0;
    for (int row = 0; row < ROWS; ++row) {
        for (int i = 0; i < ROWS - row; ++i) {
            text += "createBox('b" + std::to_string(n++) + "', '', " + std::to_string(boxX(row, i)) + ", " +
                    std::to_string(boxY(row)) + ", 0.9, 0.9, 1, 0.6, 0, true, false, 1) ";
        }
    }
    return text + "createCircle('ball', '', -30, 0, 1, 4, 0.5, 0.2, true, false, 1) setVelocity('ball', 25, 0) "
                  "setPhysicsEnabled(true)";
}

/** The same scene in the world; its bodies in creation order. */
inline std::vector<b2Body*> build(b2World& world) {
    rawbox2d::setUp(world);
    std::vector<b2Body*> bodies;
    b2PolygonShape ground, box;
    ground.SetAsBox(40, 0.5f);
    box.SetAsBox(0.45f, 0.45f);
    bodies.push_back(rawbox2d::body(world, b2_staticBody, 0, 10.5f, ground, 0, 0.6f, 0));
    for (int row = 0; row < ROWS; ++row) {
        for (int i = 0; i < ROWS - row; ++i)
            bodies.push_back(rawbox2d::body(world, b2_dynamicBody, boxX(row, i), boxY(row), box, 1, 0.6f, 0));
    }
    b2CircleShape ball;
    ball.m_radius = 1;
    bodies.push_back(rawbox2d::body(world, b2_dynamicBody, -30, 0, ball, 4, 0.5f, 0.2f));
    bodies.back()->SetLinearVelocity(b2Vec2(25, 0));
    return bodies;
}

/** Bodies still awake: both sides should have settled alike. */
inline int awake(const b2World* world) {
    int n = 0;
    for (const b2Body* body = world->GetBodyList(); body; body = body->GetNext())
        n += body->IsAwake() ? 1 : 0;
    return n;
}

} // namespace towerscene

#endif
