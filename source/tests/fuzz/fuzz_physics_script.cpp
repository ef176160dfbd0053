// Bytes choose a sequence of object, joint, query and frame calls on one host,
// with numbers from a set of awkward values. Each call works or raises a
// script error; nothing crashes, and after every frame every body's position
// and velocity are finite. One host serves the whole run: each input finds an
// empty level in a fresh physics world and leaves nothing behind.
#include "../support/GameLuaFixture.h"

#include <lua/LuaException.h>
#include <lua/LuaState.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const char* const NUMBERS[] = {"0", "-0", "1e-30", "1e4", "-1e4", "1/0", "-1/0", "0/0", "1", "2", "3", "-1", "0.5"};
const char* const NAMES[] = {"'a'", "'b'", "'c'", "'d'"};
const float FRAMES[] = {0.0f, 1.0f / 60.0f, 1.0f / 30.0f, 0.1f};

/** Reads the input a byte at a time; zeros once it is used up. */
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size), m_at(0) {}
    bool more() const { return m_at < m_size; }
    int next() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::string number() { return NUMBERS[next() % (sizeof(NUMBERS) / sizeof(NUMBERS[0]))]; }
    std::string name() { return NAMES[next() % 4]; }
    std::string flag() { return next() % 2 ? "true" : "false"; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at;
};

/** One script call made of the next bytes; empty for a frame, whose time is in dt. */
std::string nextCall(Bytes& in, float& dt) {
    switch (in.next() % 14) {
    case 0:
        return "createBox(" + in.name() + ", '', " + in.number() + ", " + in.number() + ", " + in.number() + ", " +
               in.number() + ", " + in.number() + ", 0.5, 0, " + in.flag() + ", " + in.flag() + ", 1)";
    case 1:
        return "createCircle(" + in.name() + ", '', " + in.number() + ", " + in.number() + ", " + in.number() + ", " +
               in.number() + ", 0.5, 0.2, true, " + in.flag() + ", 1)";
    case 2:
        return "createJoint({type = " + std::to_string(in.next() % 7) + ", name = " + in.name() + ", end1 = " +
               in.name() + ", end2 = " + in.name() + ", coordType = " + in.number() + ", x1 = " + in.number() +
               ", y1 = " + in.number() + ", x2 = " + in.number() + ", frequency = " + in.number() +
               ", dampingRatio = " + in.number() + ", motor = " + in.flag() + ", limit = " + in.flag() +
               ", motorSpeed = " + in.number() + ", maxTorque = " + in.number() + ", lowerLimit = " + in.number() +
               ", upperLimit = " + in.number() + ", worldAxisX = " + in.number() + ", worldAxisY = " + in.number() +
               ", destroyTimer = " + in.number() + "})";
    case 3:
        return "setJointParameters({name = " + in.name() + ", motor = " + in.flag() + ", motorSpeed = " + in.number() +
               ", lowerLimit = " + in.number() + ", upperLimit = " + in.number() + ", frequency = " + in.number() +
               ", dampingRatio = " + in.number() + "})";
    case 4:
        return "checkJointLimits(" + in.name() + ")";
    case 5:
        return (in.next() % 2 ? "destroyJoint(" : "removeJointsFromObject(") + in.name() + ")";
    case 6:
        return "removeObject(" + in.name() + ")";
    case 7:
        return "getRayCastedObjects({x1 = " + in.number() + ", y1 = " + in.number() + ", x2 = " + in.number() +
               ", y2 = " + in.number() + "})";
    case 8:
        return "getIntersectingObjects({x = " + in.number() + ", y = " + in.number() + ", left = " + in.number() +
               ", right = " + in.number() + ", down = " + in.number() + ", up = " + in.number() + "})";
    case 9:
        return std::string(in.next() % 2 ? "getWorldPoint(" : "getLocalPoint(") + in.name() + ", " + in.number() +
               ", " + in.number() + ")";
    case 10:
        return "setVelocity(" + in.name() + ", " + in.number() + ", " + in.number() + ") applyImpulse(" + in.name() +
               ", " + in.number() + ", " + in.number() + ", " + in.number() + ", " + in.number() + ")";
    case 11:
        return "setObjectParameter(" + in.name() + ", " + std::to_string(in.next() % 16) + ", " + in.number() + ")";
    case 12:
        // Damage data on an object: strength, defence, material, legacy break-through.
        return "local r = objects.world[" + in.name() + "] if r then r.strength, r.defence, r.material, "
               "r.useLegacyCollisionPath = " + in.number() + ", " + in.number() + ", 'wood', " + in.flag() + " end";
    default:
        dt = FRAMES[in.next() % 4];
        return "";
    }
}

bool finite(const b2Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

/**
 * Empties the level the last input played in: its objects and joints go with
 * the physics world, a new one is made, and the script tables the frame and
 * the calls write to start anew.
 */
void resetLevel(GameLuaFixture& f) {
    f.run("objects.world = {} objects.joints = {} deadBlocks = {} scoreTable = {blocks = {score = 0}} "
          "loadLevel('none')");
    lua::LuaTable blocks = f.host->blockTable();
    blocks.setTable("damageFactors", f.host->getTable("damage"));
    f.endInput();
}

/**
 * The host of the run, made on first use with its audio output (opening one
 * is slow). Its callbacks do nothing, and every level load makes a fresh
 * physics world.
 */
GameLuaFixture& fixture() {
    static GameLuaFixture* const f = [] {
        GameLuaFixture* made = &GameLuaFixture::lasting(true);
        made->run("function update() end function removeBlocks() end function blockCollision() end "
                  "function birdCollision() end setPhysicsEnabled(true) "
                  "setGameParameters({deterministicPhysics = true}) "
                  "damage = {[''] = {damageMultiplier = {wood = 2}, velocityMultiplier = {wood = 0.5}}}");
        resetLevel(*made);
        return made;
    }();
    return *f;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 512)
        return 0;
    GameLuaFixture& f = fixture();
    Bytes in(data, size);
    while (in.more()) {
        float dt = 0.0f;
        const std::string call = nextCall(in, dt);
        try {
            f.lua->protectedCall([&] {
                if (call.empty())
                    f.host->update(dt);
                else
                    f.run(call);
            });
        } catch (const lua::LuaException&) {
        }
        if (!call.empty())
            continue;
        for (const b2Body* body = f.host->world()->GetBodyList(); body; body = body->GetNext()) {
            if (!finite(body->GetPosition()) || !finite(body->GetLinearVelocity()) ||
                !std::isfinite(body->GetAngle()) || !std::isfinite(body->GetAngularVelocity()))
                std::abort();
        }
    }
    // The next input plays on the same interpreter: nothing may stay on its stack.
    if (f.lua->top() != 0)
        std::abort();
    resetLevel(f);
    return 0;
}
