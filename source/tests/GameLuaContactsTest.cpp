// Which objects collide, and what the beginning of a contact does: damage, destruction, break-through,
// wobble, score and the scripts' collision callbacks; errors raised inside them.
#include "support/PhysicsFixture.h"

#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Every update in these tests advances by this fixed step of 1/30 s. The fading wobble's expected
// amplitude 0.06 × (1 − STEP) and its 25-frame end both depend on it.
const float STEP = 1.0f / 30.0f;

/**
 * A level with the damage data "normal" (wood: damage × 1, speed × 0.5; rock: damage × 0.5), a block score of 100
 * and callbacks that keep their arguments in "calls".
 */
struct ContactFixture : PhysicsFixture {
    // The script makes the globals the callbacks write into, with score starting at 100. It
    // replaces the collision callbacks with recorders that append one table per call to "calls",
    // tagged 'bird' or 'block'.
    ContactFixture() {
        run("scoreTable = {blocks = {score = 100}} calls = {} deadBlocks = {} loadLevel('none') "
            "function birdCollision(a, b, impact, value) "
            "  calls[#calls + 1] = {kind = 'bird', a = a, b = b, impact = impact, value = value} end "
            "function blockCollision(a, b, impact, damaged, last) "
            "  calls[#calls + 1] = {kind = 'block', a = a, b = b, impact = impact, damaged = damaged, last = last} end "
            "damage = {normal = {damageMultiplier = {wood = 1, rock = 0.5}, velocityMultiplier = {wood = 0.5}}}");
        // The script's "damage" table becomes the block table's damageFactors, where a record's
        // damageFactors name such as 'normal' is looked up. It is linked after the script has
        // created it as a global.
        lua::LuaTable blocks = host->blockTable();
        blocks.setTable("damageFactors", host->getTable("damage"));
    }

    /** A 1 x 1 box of the mass, centred at (x, 0), moving at (vx, 0). */
    void box(const std::string& name, float mass, float x, float vx, bool bird = false) {
        // The box sits at y = 0, with the given mass, a literal 0.5 and 0, the enabled flag true,
        // the bird flag, and 1. std::to_string writes six decimals, so 0.9f reaches Lua as
        // "0.900000".
        run("createBox('" + name + "', '', " + std::to_string(x) + ", 0, 1, 1, " + std::to_string(mass) +
            ", 0.5, 0, true, " + (bird ? "true" : "false") + ", 1) setVelocity('" + name + "', " +
            std::to_string(vx) + ", 0)");
    }
    int calls() { return host->getTable("calls").size(); }
    // Lua tables are 1-based, so call(1) is the first callback of the frame.
    lua::LuaTable call(int i) { return host->getTable("calls").getTable(i); }
    // A block counts as destroyed when deadBlocks holds a table under its name.
    bool dead(const char* name) { return host->getTable("deadBlocks").isTable(name); }
    float number(const char* name, const char* key) { return worldRecord(name).getNumber(key); }
    // This starts at 100 from the constructor's scoreTable. The BlocksMeeting rows expect it to
    // grow when blocks take damage.
    float score() { return host->getTable("scoreTable").getTable("blocks").getNumber("score"); }
    /** The error update raised, "" when none. */
    std::string frameError() {
        // Only lua::LuaException is turned into a message. Any other exception escapes and fails
        // the test.
        try {
            host->update(STEP);
        } catch (const lua::LuaException& e) {
            return e.getMessage().format().c_str();
        }
        return "";
    }
};

TEST(GameLuaContacts, FilterDecidesByFlagsPassThroughAndMaterial) {
    // Flags are space-separated words. "off" builds the box with the enabled flag false, "bird"
    // sets the bird flag, "pass" sets object parameter 15 to 1, and a material name applies that
    // material.
    const struct {
        const char* a;
        const char* b;
        bool collide;
    } cases[] = {
        {"", "", true},
        {"off", "", false},
        {"", "off", false},
        {"pass", "immovable", false},
        {"pass", "kezbird_wix", false},
        {"pass", "bird", false},
        {"pass", "wood", true},
        {"pass", "", true},
        {"pass", "pass", true},
        {"immovable", "pass", false},
        {"bird", "pass", false},
        {"bird pass", "bird", false},
        {"wood", "pass", true},
        {"immovable", "immovable", true},
        {"bird", "bird", true},
    };
    ContactFixture f;
    // Flags are matched by substring, so "bird pass" sets both. Every box sits at the origin with
    // mass 0. No step is taken, so the overlap never produces a contact, and only the filter's
    // answer is read.
    const auto make = [&](const std::string& name, const std::string& flags) {
        const bool off = flags.find("off") != std::string::npos;
        const bool bird = flags.find("bird") != std::string::npos;
        f.run("createBox('" + name + "', '', 0, 0, 1, 1, 0, 0.5, 0, " + (off ? "false" : "true") + ", " +
              (bird ? "true" : "false") + ", 1)");
        if (flags.find("pass") != std::string::npos)
            f.run("setObjectParameter('" + name + "', 15, 1)");
        for (const char* material : {"immovable", "kezbird_wix", "wood"}) {
            if (flags.find(material) != std::string::npos)
                f.run("setMaterial('" + name + "', '" + material + "')");
        }
        return f.body(name.c_str())->GetFixtureList();
    };
    // Asking the world's contact filter directly judges each pair without stepping the world. n is
    // bumped only on the second name, so each case gets a fresh pair a0/b0, a1/b1 and so on.
    b2ContactFilter* filter = f.host->world()->GetContactManager().m_contactFilter;
    int n = 0;
    for (const auto& c : cases) {
        b2Fixture* a = make("a" + std::to_string(n), c.a);
        b2Fixture* b = make("b" + std::to_string(n++), c.b);
        EXPECT_EQ(c.collide, filter->ShouldCollide(a, b)) << "'" << c.a << "' '" << c.b << "'";
    }
    // A body without a record collides with anything, even an object switched off.
    b2BodyDef def;
    // A plain Box2D body from a default b2BodyDef, made outside the scripts, so the host keeps no
    // record for it.
    b2PolygonShape shape;
    shape.SetAsBox(1, 1);
    b2Fixture* bare = f.host->world()->CreateBody(&def)->CreateFixture(&shape, 0);
    EXPECT_TRUE(filter->ShouldCollide(bare, make("off", "off")));
    EXPECT_TRUE(filter->ShouldCollide(make("passing", "pass"), bare));
}

TEST(GameLuaContacts, PassThroughFallsThroughImmovableGroundButRestsOnWood) {
    for (const char* material : {"immovable", "wood", "kezbird_wix", "rock"}) {
        SCOPED_TRACE(material);
        ContactFixture f;
        // The floor is centred at y = 2 with mass 0, and the ghost falls from y = 0 with the pass
        // parameter. Positions growing with time show that gravity points toward +y here.
        f.run(std::string("createBox('floor', '', 0, 2, 10, 1, 0, 0.5, 0, true, false, 1) setMaterial('floor', '") +
              material + "') createBox('ghost', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) "
              "setObjectParameter('ghost', 15, 1)");
        f.frames(45);
        // This matches the filter table: a pass-through object ignores immovable and kezbird_wix.
        // Rock, which is absent from that table, holds it like wood. Resting on the floor puts the
        // unit box's centre near 1.0, inside the bound of 1.2.
        const bool through = std::string(material) == "immovable" || std::string(material) == "kezbird_wix";
        // The floor's top is at 1.5.
        if (through)
            EXPECT_GT(f.body("ghost")->GetPosition().y, 4.0f);
        else
            EXPECT_LT(f.body("ghost")->GetPosition().y, 1.2f);
    }
}

TEST(GameLuaContacts, BirdsMeeting) {
    // impact = speed × mass / 10 of the faster bird; w = min(0.1, 0.02 × impact). Wobble strengths of 10 keep
    // the wobbles going through the frame.
    const struct {
        // In the tests, 'a' moves along −y at speedA and 'b' along +x at speedB. quietA sets
        // parameter 11 on 'a', and the rows expect 'a' then not to wobble.
        float massA, speedA, massB, speedB;
        bool quietA;
        float impact; // -1: a tie, taken from the contact's second body
        float w;
    } cases[] = {
        {2, 3, 1, 4, false, 0.4f, 0.008f},
        {1, 4, 2, 3, false, 0.4f, 0.008f},
        {2, 3, 1, 4, true, 0.4f, 0.008f},
        {10, 6, 1, 1, false, 6, 0.1f},
        {2, 3, 1, 3, false, -1, -1},
    };
    // Row one: a gives 2 × 3 = 6 and b gives 1 × 4 = 4, but b is faster, so impact = 4 × 1 / 10 =
    // 0.4 and w = 0.008. Row four: 10 × 6 / 10 = 6, and w = min(0.1, 0.12) = 0.1.
    for (const auto& c : cases) {
        ContactFixture f;
        // The boxes are 0.9 apart but 1 wide, so they already overlap and the contact begins in
        // the first step.
        f.run("createBox('a', '', 0, 0, 1, 1, " + std::to_string(c.massA) + ", 0.5, 0, true, true, 1) "
              "createBox('b', '', 0.9, 0, 1, 1, " + std::to_string(c.massB) + ", 0.5, 0, true, true, 1) "
              "setVelocity('a', 0, -" + std::to_string(c.speedA) + ") setVelocity('b', " +
              std::to_string(c.speedB) + ", 0) setObjectParameter('a', 6, 10) setObjectParameter('b', 6, 10)");
        if (c.quietA)
            f.run("setObjectParameter('a', 11, 1)");
        f.host->update(STEP);
        // Exactly one callback for the pair, not one per body.
        ASSERT_EQ(1, f.calls());
        const lua::LuaTable call = f.call(1);
        EXPECT_EQ("bird", call.getString("kind"));
        const bool tie = c.impact < 0;
        // On a speed tie the impact uses the mass of whichever bird the callback names as b, so
        // the expectation reads the callback instead of fixing an order.
        const float impact = tie ? 3 * (call.getString("b") == "a" ? c.massA : c.massB) / 10 : c.impact;
        const float w = tie ? 0.02f * impact : c.w;
        EXPECT_FLOAT_EQ(impact, call.getNumber("impact"));
        // Bird-against-bird contacts always pass 0 as the final value.
        EXPECT_EQ(0.0f, call.getNumber("value"));
        EXPECT_EQ(!c.quietA, f.object("a")->m_wobbling);
        EXPECT_FLOAT_EQ(c.quietA ? 0.0f : w, f.object("a")->m_wobbleStart);
        EXPECT_FLOAT_EQ(w, f.object("b")->m_wobbleStart);
    }
}

TEST(GameLuaContacts, BirdHittingAnObject) {
    // A bird of mass 2 at 40 against a resting block: damage 8 with the multiplier 1.
    const struct {
        const char* setup;
        // This is the block's strength after the frame, where a strength of 0 or more with dead
        // true is still a number.
        float strength;     // afterwards
        bool dead;
        // In the first row, damage 8 − defence 1 = 7 exceeds strength 5. Strength ends at −2 and
        // the value is 5. With strength 20 the value is the whole damage, 8.
        float value;        // the callback's last argument
        float birdSpeed;    // after the frame; -1: slowed by the block
        bool blockPushed;
    } cases[] = {
        {"objects.world.block.strength = 5 objects.world.block.defence = 1", -2, true, 5, 40 * 0.1875f, false},
        {"objects.world.block.strength = 5 objects.world.block.defence = 9", 5, false, -1, -1, true},
        {"objects.world.block.strength = 5", -3, true, 5, 40 * 0.1875f, false},
        {"objects.world.block.strength = 20", 12, false, 8, -1, true},
        // No strength: never damaged.
        {"", 0, false, 0, -1, true},
        {"objects.world.block.strength = 'x'", 0, false, 0, -1, true},
        // The legacy path sets the kept speed at once: k = min(1, 17.5 × 2 / (2 × 8)) = 1.
        {"objects.world.bird.useLegacyCollisionPath = true objects.world.block.strength = 5 "
         "objects.world.block.defence = 1", -2, true, 5, 40, false},
        // k = 17.5 × 0.1 / 16 when just broken.
        {"objects.world.bird.useLegacyCollisionPath = true objects.world.block.strength = 6.9 "
         "objects.world.block.defence = 1", 6.9f - 7, true, 6, 40 * 17.5f * (7 - 6.9f) / 16, false},
        {"objects.world.bird.useLegacyCollisionPath = 1 objects.world.block.strength = 5 "
         "objects.world.block.defence = 1", -2, true, 5, 40 * 0.1875f, false},
        {"objects.world.block.strength = 20 setObjectParameter('block', 6, 0.5)", 12, false, 8, -1, true},
        // Rock halves the damage: 4 - 1 against 5.
        {"objects.world.block.material = 'rock' objects.world.block.strength = 5 objects.world.block.defence = 1", 2,
         false, 3, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        ContactFixture f;
        // The block rests at 0.9, overlapping the bird at 0, so the contact starts in the first
        // step.
        f.box("block", 3, 0.9f, 0);
        f.box("bird", 2, 0, 40, true);
        // Wobble strengths keep a started wobble going through the frame.
        f.run(std::string("objects.world.bird.damageFactors = 'normal' objects.world.block.material = 'wood' "
                          "setObjectParameter('bird', 6, 1) ") +
              c.setup);
        f.host->update(STEP);
        ASSERT_EQ(1, f.calls());
        const lua::LuaTable call = f.call(1);
        EXPECT_EQ("bird", call.getString("kind"));
        EXPECT_EQ("bird", call.getString("a"));
        EXPECT_EQ("block", call.getString("b"));
        const float damage = std::string(c.setup).find("rock") != std::string::npos ? 4 : 8;
        EXPECT_FLOAT_EQ(damage, call.getNumber("impact"));
        EXPECT_FLOAT_EQ(c.value, call.getNumber("value"));
        // Strength is compared only while it is a number, so the 'x' and no-strength rows skip
        // this check.
        if (f.worldRecord("block").isNumber("strength"))
            EXPECT_NEAR(c.strength, f.number("block", "strength"), 1e-5);
        EXPECT_EQ(c.dead, f.dead("block"));
        if (c.dead)
            EXPECT_TRUE(f.host->getTable("deadBlocks").getTable("block").isNumber("strength"));
        const b2Vec2 v = f.body("bird")->GetLinearVelocity();
        // A birdSpeed of −1 asks only that the bird lost speed, ending below 39.
        if (c.birdSpeed >= 0)
            EXPECT_NEAR(c.birdSpeed, v.x, 1e-4);
        else
            EXPECT_LT(v.x, 39.0f);
        // A disabled contact lets the bird through without pushing the block.
        EXPECT_EQ(c.blockPushed, f.body("block")->GetLinearVelocity().x > 1.0f);
        // No velocity change is left queued on the bird once the frame is over.
        EXPECT_FALSE(f.object("bird")->m_velocityQueued);
        // w = min(0.1, 0.02 × damage) on the bird; the block only with a wobble strength.
        const float w = std::min(0.1f, 0.02f * damage);
        EXPECT_FLOAT_EQ(w, f.object("bird")->m_wobbleStart);
        // The block wobbles only in the rows that give it parameter 6.
        const bool blockWobbles = std::string(c.setup).find("setObjectParameter('block', 6") != std::string::npos;
        EXPECT_EQ(blockWobbles, f.object("block")->m_wobbling);
        if (blockWobbles)
            EXPECT_FLOAT_EQ(w, f.object("block")->m_wobbleStart);
    }
}

TEST(GameLuaContacts, KeptShareIsANumberWhenTheDamageIsNone) {
    // A negative defence breaks a block that was touched at no speed: damage 0.
    for (const char* path : {"false", "true"}) {
        SCOPED_TRACE(path);
        ContactFixture f;
        f.box("block", 1, 0.9f, 0);
        // The bird does not move, so damage is 0. Defence −1 still makes 0 − (−1) = 1, which
        // exceeds strength 0.5.
        f.box("bird", 2, 0, 0, true);
        f.run(std::string("objects.world.bird.damageFactors = 'normal' objects.world.bird.useLegacyCollisionPath = ") +
              path + " objects.world.block.strength = 0.5 objects.world.block.defence = -1");
        f.host->update(STEP);
        EXPECT_TRUE(f.dead("block"));
        const b2Vec2 v = f.body("bird")->GetLinearVelocity();
        // The legacy share, 17.5 × mass / (2 × damage), has the damage in its divisor, so damage 0
        // must still leave the bird's velocity finite.
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << v.x << " " << v.y;
        // Five more frames integrate that velocity and confirm the position stays finite.
        f.frames(5);
        EXPECT_TRUE(std::isfinite(f.body("bird")->GetPosition().y));
    }
}

TEST(GameLuaContacts, BlocksMeeting) {
    // Block a of mass 1 at 30 into a resting block b: impact 3.
    const struct {
        const char* setup;
        float strengthA, strengthB;
        bool deadA, deadB;
        bool damaged;
        float score;
    } cases[] = {
        {"objects.world.a.strength = 10 objects.world.b.strength = 2", 7, -1, false, true, true, 150},
        {"objects.world.a.strength = 10 objects.world.a.defence = 5 objects.world.b.strength = 2 "
         "objects.world.b.defence = 4",
         10, 2, false, false, false, 100},
        // A side without strength counts as damaged but adds nothing.
        {"objects.world.b.strength = 10 objects.world.b.defence = 4", 0, 10, false, false, true, 100},
        {"objects.world.a.strength = 10 objects.world.a.defence = 1", 8, 0, false, false, true, 120},
        // Each side takes its damage through the other's factors: b hits a's wood at 0.5 (rock entry of b).
        {"objects.world.a.strength = 10 objects.world.b.strength = 10 objects.world.b.damageFactors = 'normal' "
         "objects.world.a.material = 'rock'",
         8.5f, 7, false, false, true, 160},
        {"objects.world.a.strength = 1.5 objects.world.b.strength = 10 objects.world.b.damageFactors = 'normal' "
         "objects.world.a.material = 'rock'",
         0, 7, true, false, true, 140},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        ContactFixture f;
        f.box("b", 2, 0.9f, 0);
        f.box("a", 1, 0, 30);
        f.run(c.setup);
        f.host->update(STEP);
        ASSERT_EQ(1, f.calls());
        const lua::LuaTable call = f.call(1);
        EXPECT_EQ("block", call.getString("kind"));
        EXPECT_FLOAT_EQ(3, call.getNumber("impact"));
        EXPECT_EQ(c.damaged, call.getBoolean("damaged"));
        // Every row passes last as the boolean false.
        EXPECT_TRUE(call.isBoolean("last") && !call.getBoolean("last"));
        if (f.worldRecord("a").isNumber("strength"))
            EXPECT_FLOAT_EQ(c.strengthA, f.number("a", "strength"));
        if (f.worldRecord("b").isNumber("strength"))
            EXPECT_FLOAT_EQ(c.strengthB, f.number("b", "strength"));
        EXPECT_EQ(c.deadA, f.dead("a"));
        EXPECT_EQ(c.deadB, f.dead("b"));
        EXPECT_EQ(c.score, f.score());
    }
}

TEST(GameLuaContacts, WobbleRisesToTheImpactAndFadesOverFrames) {
    ContactFixture f;
    f.box("b", 2, 0.9f, 0);
    f.box("a", 1, 0, 30);
    // Only b gets wobble strength 1 (parameter 6) and parameter 7 set to 2. a gets neither, so it
    // must not wobble.
    f.run("setObjectParameter('b', 6, 1) setObjectParameter('b', 7, 2)");
    f.host->update(STEP);
    EXPECT_FALSE(f.object("a")->m_wobbling);
    ASSERT_TRUE(f.object("b")->m_wobbling);
    // Impact 3 gives w = min(0.1, 0.02 × 3) = 0.06.
    EXPECT_FLOAT_EQ(0.06f, f.object("b")->m_wobbleStart);
    float amplitude = f.object("b")->m_wobbleAmplitude;
    EXPECT_NEAR(0.06f * (1 - STEP), amplitude, 1e-6);
    int frames = 1;
    // The 90-frame cap ends the loop even if the wobble never stops. Each frame must leave the
    // amplitude no larger than before.
    while (f.object("b")->m_wobbling && frames < 90) {
        f.frames(1);
        ++frames;
        EXPECT_LE(f.object("b")->m_wobbleAmplitude, amplitude);
        amplitude = f.object("b")->m_wobbleAmplitude;
    }
    // It ends once 0.06 (1 - t) falls to 0.01: after 5/6 s.
    EXPECT_NEAR(25, frames, 1);
    // Once the wobble ends, the amplitude is 0 rather than the last faded value.
    EXPECT_EQ(0.0f, f.object("b")->m_wobbleAmplitude);
}

TEST(GameLuaContacts, NothingHappensWhileEditing) {
    ContactFixture f;
    f.box("b", 2, 0.9f, 0);
    f.box("a", 1, 0, 30);
    // With editing on, the contact gives no callback, damage, destruction, wobble or score,
    // although the blocks meet at impact 3.
    f.run("objects.world.a.strength = 1 objects.world.b.strength = 1 setObjectParameter('b', 6, 1) setEditing(true)");
    f.host->update(STEP);
    EXPECT_EQ(0, f.calls());
    EXPECT_EQ(1.0f, f.number("a", "strength"));
    EXPECT_FALSE(f.dead("a"));
    EXPECT_FALSE(f.object("b")->m_wobbling);
    EXPECT_EQ(100.0f, f.score());
    // The physics still acts.
    EXPECT_GT(f.body("b")->GetLinearVelocity().x, 1.0f);
}

TEST(GameLuaContacts, CallbackErrorsEndTheFrameAndLeaveEverythingUsable) {
    const struct {
        const char* callback;
        const char* message;
    } cases[] = {
        {"_G.error('broken block')", "broken block"},
        {"local t = nil t.x = 1", "attempt to index"},
        {"createBox('new', '', 5, 5, 1, 1, 1, 0.5, 0, true, false, 1)", "createBox: not allowed inside a collision callback"},
        {"removeObject('a')", "removeObject: not allowed inside a collision callback"},
        {"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b'})",
         "createJoint: not allowed inside a collision callback"},
        {"createJoints({})", "createJoints: not allowed inside a collision callback"},
        {"destroyJoint('j')", "destroyJoint: not allowed inside a collision callback"},
        {"removeJointsFromObject('a')", "removeJointsFromObject: not allowed inside a collision callback"},
        {"setPosition('a', 1, 1)", "setPosition: not allowed inside a collision callback"},
        {"loadLevel('none')", "loadLevel: not allowed inside a collision callback"},
        {"objects.world.a.damageFactors = 'missing'", "Tried to get value missing from table"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callback);
        ContactFixture f;
        f.box("b", 2, 0.9f, 0);
        f.box("a", 1, 0, 30);
        // Further contacts in the same step are left alone once one failed.
        f.box("d", 2, 10.9f, 0);
        f.box("c", 1, 10, 30);
        // The replacement callback counts each call before running the failing statement. At most
        // one hit proves the second contact was skipped.
        f.run(std::string("hits = 0 function blockCollision(a, b) hits = hits + 1 ") + c.callback + " end");
        // In this row, c's factors name a missing entry and the callback only counts. The error
        // then comes from the host's own factor lookup, not from a statement in the callback.
        if (std::string(c.callback).find("damageFactors") != std::string::npos)
            f.run("objects.world.c.damageFactors = 'missing' function blockCollision() hits = hits + 1 end");
        const std::string error = f.frameError();
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
        // Box2D locks the world during Step. A world left locked after the exception would refuse
        // the body creation that follows.
        EXPECT_FALSE(f.host->world()->IsLocked());
        EXPECT_LE(f.host->getNumber("hits"), 1.0f);
        // The same host goes on: objects, a frame, queries.
        f.run("function blockCollision() end createBox('after', '', 20, 0, 1, 1, 1, 0.5, 0, true, false, 1) "
              "found = #getIntersectingObjects({x = 20, y = 0})");
        EXPECT_EQ(1.0f, f.host->getNumber("found"));
        // Two clean frames show that neither a leftover error nor a half-done contact survives.
        EXPECT_EQ("", f.frameError());
        EXPECT_EQ("", f.frameError());
    }
}

TEST(GameLuaContacts, DamageGoesOnAfterALevelLoadFailedOnDeadBlocks) {
    ContactFixture f;
    f.box("b", 2, 0.9f, 0);
    f.box("a", 1, 0, 30);
    // Replacing deadBlocks with the number 5 makes the next loadLevel fail. The real table is kept
    // in dead so that it can be restored.
    f.run("objects.world.a.strength = 10 objects.world.b.strength = 2 dead = deadBlocks deadBlocks = 5");
    EXPECT_NE("", f.error("loadLevel('none')"));
    f.run("deadBlocks = dead");
    f.host->update(STEP);
    EXPECT_EQ(1, f.calls());
    // Impact 3 takes a from 10 to 7, and b, with strength 2, is destroyed.
    EXPECT_FLOAT_EQ(7, f.number("a", "strength"));
    EXPECT_TRUE(f.dead("b"));
}

} // namespace
