// The Box2D 2.4.1 adapter: the world it makes, records on fixtures, angles, springs and the guards.
#include <Box2DAdapter.h>

#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Used to state whole turns in radians for the angle test.
const float PI = 3.14159265f;

/** Runs the adapter's guards from inside the step, where scripts would call them. */
class GuardListener : public b2ContactListener, public b2ContactFilter {
public:
    // Set after createWorld returns, because the world does not exist while the listener is being
    // handed to it.
    b2World* world = nullptr;
    // Counts ShouldCollide calls, which proves createWorld installed the filter as well as the
    // listener.
    int filtered = 0;
    // One entry per guard call, in call order: the exception's message, or "no exception".
    std::vector<std::string> messages;

    // Box2D calls this inside Step while the world is locked, so checkUnlocked must throw here.
    // Each of the three guards adds one entry per contact.
    void BeginContact(b2Contact*) override {
        guard([this] { Box2DAdapter::checkUnlocked(world, "createBox"); });
        guard([] { Box2DAdapter::checkFinite(NAN, "setPosition", 3); });
        guard([] { Box2DAdapter::checkFinite(-INFINITY, "createJoint", "frequency"); });
    }
    bool ShouldCollide(b2Fixture*, b2Fixture*) override {
        ++filtered;
        return true;
    }

private:
    // Catches the LuaException inside the callback, so no exception unwinds through Box2D's step.
    template <class F>
    void guard(F f) {
        try {
            f();
            messages.push_back("no exception");
        } catch (const lua::LuaException& e) {
            messages.push_back(e.getMessage().format().c_str());
        }
    }
};

// A 2 by 2 box of density 1, so its mass is 4, which the impulse test relies on. The record is set
// on the definition before CreateFixture copies it.
b2Body* addBox(b2World* world, b2BodyType type, float x, float y, void* record = nullptr) {
    b2BodyDef def;
    def.type = type;
    def.position.Set(x, y);
    b2Body* body = world->CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(1.0f, 1.0f);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.density = 1.0f;
    Box2DAdapter::setRecord(fixture, record);
    body->CreateFixture(&fixture);
    return body;
}

// A fixed 1/30 s step with 10 velocity and 10 position iterations.
void step(b2World* world, int count) {
    for (int i = 0; i < count; ++i)
        world->Step(1.0f / 30.0f, 10, 10);
}

// Positive y gravity is downward here. The static box sits 5 below the dynamic one, with a gap of
// 3 between their edges, so the falling box lands on it within the later steps.
TEST(Box2DAdapter, WorldFallsDownwardKeepsForcesAndCallsTheHooks) {
    GuardListener hooks;
    b2World* world = Box2DAdapter::createWorld(b2Vec2(0.0f, 20.0f), &hooks, &hooks);
    hooks.world = world;
    EXPECT_TRUE(world->GetAllowSleeping());
    EXPECT_FALSE(world->GetAutoClearForces());
    EXPECT_EQ(b2Vec2(0.0f, 20.0f), world->GetGravity());

    addBox(world, b2_staticBody, 0.0f, 5.0f);
    b2Body* falling = addBox(world, b2_dynamicBody, 0.0f, 0.0f);
    // Applied once. It stays only because auto clear is off.
    Box2DAdapter::applyForce(falling, b2Vec2(3.0f, 0.0f), falling->GetWorldCenter());
    step(world, 1);
    // Force 3 over mass 4 for 1/30 s gives 0.025.
    const float vx = falling->GetLinearVelocity().x;
    EXPECT_GT(vx, 0.0f);
    EXPECT_GT(falling->GetLinearVelocity().y, 0.0f);
    step(world, 1);
    // The second step adds the same 0.025 again, so vx is 0.05, twice the first.
    EXPECT_NEAR(2.0f * vx, falling->GetLinearVelocity().x, 1e-4f) << "forces stay until the frame clears them";
    step(world, 30);
    EXPECT_GT(hooks.filtered, 0);
    // Exactly three messages means the contact began once, and each guard threw as expected.
    EXPECT_EQ((std::vector<std::string>{"createBox: not allowed inside a collision callback",
                                        "setPosition: 3 is not a finite number",
                                        "createJoint: frequency is not a finite number"}),
              hooks.messages);
    // Had an exception crossed Step, the world would be left locked.
    EXPECT_FALSE(world->IsLocked()) << "no exception crossed the step";
    delete world;
}

// Outside a step the world is unlocked, and a finite value comes back unchanged, including max and
// denormals.
TEST(Box2DAdapter, GuardsPassOutsideTheStepAndFiniteNumbers) {
    b2World* world = Box2DAdapter::createWorld(b2Vec2(0.0f, 20.0f), nullptr, nullptr);
    EXPECT_NO_THROW(Box2DAdapter::checkUnlocked(world, "createBox"));
    for (float value : {0.0f, -1.5f, std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()})
        EXPECT_EQ(value, Box2DAdapter::checkFinite(value, "addVertex", 1));
    for (float value : {NAN, INFINITY, -INFINITY})
        EXPECT_THROW(Box2DAdapter::checkFinite(value, "addVertex", 1), lua::LuaException);
    delete world;
}

TEST(Box2DAdapter, RecordsRoundTripThroughFixtures) {
    b2World* world = Box2DAdapter::createWorld(b2Vec2(0.0f, 20.0f), nullptr, nullptr);
    int record = 0;
    // A record given to the fixture definition is read back from the created fixture; without one
    // it reads as null.
    EXPECT_EQ(&record, Box2DAdapter::record(addBox(world, b2_dynamicBody, 0, 0, &record)->GetFixtureList()));
    EXPECT_EQ(nullptr, Box2DAdapter::record(addBox(world, b2_dynamicBody, 5, 0)->GetFixtureList()));
    delete world;
}

TEST(Box2DAdapter, TransformAngleStaysWithinPiAfterManyTurns) {
    // No gravity, so only the set spin acts.
    b2World* world = Box2DAdapter::createWorld(b2Vec2(0.0f, 0.0f), nullptr, nullptr);
    b2Body* spinner = addBox(world, b2_dynamicBody, 0.0f, 0.0f);
    // Without damping, the speed stays at one turn per second.
    spinner->SetAngularDamping(0.0f);
    spinner->SetAngularVelocity(2.0f * PI);
    step(world, 30 * 10 + 5); // ten turns and a sixth
    // The raw angle keeps adding up, to about 20π plus π/3.
    EXPECT_GT(spinner->GetAngle(), 20.0f * PI);
    const float angle = Box2DAdapter::transformAngle(spinner);
    EXPECT_GE(angle, -PI);
    EXPECT_LE(angle, PI);
    // transformAngle wraps into [-π, π] the same way as the nearest-multiple remainder. The
    // tolerance absorbs float error.
    EXPECT_NEAR(std::remainder(spinner->GetAngle(), 2.0f * PI), angle, 1e-3f);
    delete world;
}

TEST(Box2DAdapter, ForcesAndImpulsesWakeDynamicBodiesOnly) {
    b2World* world = Box2DAdapter::createWorld(b2Vec2(0.0f, 0.0f), nullptr, nullptr);
    b2Body* dynamicBody = addBox(world, b2_dynamicBody, 0.0f, 0.0f);
    b2Body* staticBody = addBox(world, b2_staticBody, 10.0f, 0.0f);
    // Put to sleep first, so that the wake-up is the adapter's doing.
    dynamicBody->SetAwake(false);
    Box2DAdapter::applyLinearImpulse(dynamicBody, b2Vec2(4.0f, 0.0f), dynamicBody->GetWorldCenter());
    EXPECT_TRUE(dynamicBody->IsAwake());
    EXPECT_FLOAT_EQ(1.0f, dynamicBody->GetLinearVelocity().x) << "4 over a mass of 4";
    Box2DAdapter::applyForce(staticBody, b2Vec2(4.0f, 0.0f), staticBody->GetWorldCenter());
    Box2DAdapter::applyLinearImpulse(staticBody, b2Vec2(4.0f, 0.0f), staticBody->GetWorldCenter());
    step(world, 1);
    // A static body ignores both the force and the impulse.
    EXPECT_EQ(b2Vec2(10.0f, 0.0f), staticBody->GetPosition());

    // In Box2D 2.4.1 "active" is the body's enabled flag.
    Box2DAdapter::setActive(dynamicBody, false);
    EXPECT_FALSE(dynamicBody->IsEnabled());
    Box2DAdapter::setActive(dynamicBody, true);
    EXPECT_TRUE(dynamicBody->IsEnabled());
    delete world;
}

TEST(Box2DAdapter, DistanceJointsAreSpringsBothWaysOrRigid) {
    b2World* world = Box2DAdapter::createWorld(b2Vec2(0.0f, 0.0f), nullptr, nullptr);
    b2Body* a = addBox(world, b2_dynamicBody, 0.0f, 0.0f);
    b2Body* b = addBox(world, b2_dynamicBody, 4.0f, 0.0f);
    b2DistanceJointDef def;
    // The anchors are the centres, 4 apart, so the rest length is 4.
    def.Initialize(a, b, a->GetPosition(), b->GetPosition());
    // A frequency of 0 makes the joint rigid: zero stiffness, with both limits at the length.
    Box2DAdapter::setSpring(def, 0.0f, 0.5f);
    EXPECT_EQ(0.0f, def.stiffness);
    EXPECT_EQ(4.0f, def.minLength);
    EXPECT_EQ(4.0f, def.maxLength);
    // A non-zero frequency turns into stiffness and damping through b2LinearStiffness. The limits
    // open up, so that only the spring acts.
    Box2DAdapter::setSpring(def, 2.0f, 0.5f);
    float stiffness, damping;
    b2LinearStiffness(stiffness, damping, 2.0f, 0.5f, a, b);
    EXPECT_EQ(stiffness, def.stiffness);
    EXPECT_EQ(damping, def.damping);
    EXPECT_EQ(0.0f, def.minLength);

    auto* joint = static_cast<b2DistanceJoint*>(world->CreateJoint(&def));
    EXPECT_EQ(e_distanceJoint, joint->GetType());
    EXPECT_LT(joint->GetMinLength(), 0.1f);
    EXPECT_GT(joint->GetMaxLength(), 1000.0f);
    // The same switch works on a live joint: back to rigid at length 4.
    Box2DAdapter::setSpring(joint, 0.0f, 0.0f);
    EXPECT_EQ(0.0f, joint->GetStiffness());
    EXPECT_FLOAT_EQ(4.0f, joint->GetMinLength());
    EXPECT_FLOAT_EQ(4.0f, joint->GetMaxLength());
    Box2DAdapter::setSpring(joint, 1.0f, 0.0f);
    b2LinearStiffness(stiffness, damping, 1.0f, 0.0f, a, b);
    EXPECT_EQ(stiffness, joint->GetStiffness());
    EXPECT_GT(joint->GetMaxLength(), 1000.0f);

    // The spring gives when pulled apart.
    b->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
    // b moves at 10 per second for 0.1 s, about 1 unit. A soft spring lets the gap pass 4.5.
    step(world, 3);
    EXPECT_GT(b->GetPosition().x - a->GetPosition().x, 4.5f);
    delete world;
}

} // namespace
