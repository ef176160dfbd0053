// The collision rules of the world and the damage model of contacts.
#include "GameLua.h"
#include "ScriptValues.h"

#include "Box2DAdapter.h"

#include <algorithm>
#include <cmath>

using scriptvalues::numberOr;
using scriptvalues::textOr;

namespace {

using Record = GameLua::RenderObjectData;

// Divides momentum into impact and damage units, so a body of mass 2 moving at speed 5 gives
// impact 1; the legacy kick multiplies it back in.
const float IMPACT_DIVISOR = 10.0f;
// Wobble is min(0.1, 0.02 × impact): impact 3 gives 0.06, while impact 10 would give 0.2 and is
// capped at 0.1.
const float WOBBLE_FACTOR = 0.02f;
const float WOBBLE_CEILING = 0.1f;
const float LEGACY_KICK = 1.75f;
const float BLOCK_SCORE_FACTOR = 10.0f;
// Material types that a pass-through object ignores, as birds are.
const int IMMOVABLE = 5;
const int BIRD_WALL = 6;

// Callers treat a null record as a fixture with no game object behind it.
Record* recordOf(const b2Fixture* fixture) {
    return static_cast<Record*>(Box2DAdapter::record(fixture));
}

/** Whether a pass-through object goes through the other. */
bool passesThrough(const Record& passing, const Record& other) {
    return passing.m_passThrough &&
           (other.m_materialType == IMMOVABLE || other.m_materialType == BIRD_WALL || other.m_isBird);
}

float wobbleOf(float impact) {
    return std::min(WOBBLE_CEILING, WOBBLE_FACTOR * impact);
}

// Only a stronger wobble starts one, so a weak hit does not replace a larger wobble already
// running.
void startWobble(Record& r, float w) {
    if (w > r.m_wobbleAmplitude) {
        r.m_wobbling = true;
        r.m_wobbleStart = w;
    }
}

/** min(1, numerator / divisor), or 1 where that is no number: a NaN velocity would poison the world. */
float keptShare(float numerator, float divisor) {
    const float k = std::min(1.0f, numerator / divisor);
    return divisor > 0.0f && std::isfinite(k) ? k : 1.0f;
}

} // namespace

// Fixtures without records always collide, and a disabled side never does; pass-through is tested
// in both directions, so either object may be the passing one.
bool GameLua::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    const Record* a = recordOf(fixtureA);
    const Record* b = recordOf(fixtureB);
    if (!a || !b)
        return true;
    if (!a->m_collisionEnabled || !b->m_collisionEnabled)
        return false;
    return !passesThrough(*a, *b) && !passesThrough(*b, *a);
}

void GameLua::BeginContact(b2Contact* contact) {
    // Nothing while a level loads or is edited; after a callback failed, the rest of the step's contacts are left alone.
    if (m_loading || m_editing || m_contactError)
        return;
    Record* a = recordOf(contact->GetFixtureA());
    Record* b = recordOf(contact->GetFixtureB());
    if (!a || !b)
        return;
    // An error must not unwind through the locked world: the frame raises it after the step.
    try {
        // The bird always goes first into birdHits, whichever fixture it came from.
        if (a->m_isBird && b->m_isBird)
            birdsMeet(*a, *b);
        else if (a->m_isBird)
            birdHits(*a, *b, contact);
        else if (b->m_isBird)
            birdHits(*b, *a, contact);
        else
            blocksMeet(*a, *b);
    } catch (...) {
        m_contactError = std::current_exception();
    }
}

void GameLua::birdsMeet(Record& a, Record& b) {
    // Comparing squared speeds avoids the square roots; on a tie the second bird counts as faster.
    const b2Body* faster = a.m_body->GetLinearVelocity().LengthSquared() > b.m_body->GetLinearVelocity().LengthSquared()
                               ? a.m_body
                               : b.m_body;
    // Only the faster bird's momentum counts, so mass 5 at speed 4 gives impact 2.
    const float impact = faster->GetLinearVelocity().Length() * faster->GetMass() / IMPACT_DIVISOR;
    const float w = wobbleOf(impact);
    for (Record* r : {&a, &b}) {
        if (!r->m_noBirdBumpWobble)
            startWobble(*r, w);
    }
    // No strength is taken between birds, so the damage value is 0.
    callProtected("birdCollision", a.m_name, b.m_name, impact, 0.0f);
}

void GameLua::birdHits(Record& r, Record& s, b2Contact* contact) {
    // The other object's material selects the entry in the bird's factor tables, and a missing
    // entry gives 1.
    const lang::String material = textOr(s.m_record, "material");
    const lua::LuaTable factors = m_blockTable.getTable("damageFactors").getTable(textOr(r.m_record, "damageFactors"));
    const float m = numberOr(factors.getTable("damageMultiplier"), material, 1.0f);
    const float vm = numberOr(factors.getTable("velocityMultiplier"), material, 1.0f);
    // Legacy applies only when the key holds boolean true.
    const bool legacy = r.m_record.isBoolean("useLegacyCollisionPath") && r.m_record.getBoolean("useLegacyCollisionPath");
    const float massR = r.m_body->GetMass();
    const b2Vec2 vR = r.m_body->GetLinearVelocity();
    // The multiplier scales only the bird's momentum: m 2, mass 1, velocity (10,0) against a body
    // with no mass gives damage 2.
    const float damage = (m * massR * vR - s.m_body->GetMass() * s.m_body->GetLinearVelocity()).Length() / IMPACT_DIVISOR;

    float value = 0.0f;
    const lua::LuaTable world = m_objectsTable.getTable("world");
    // Only objects with a numeric strength in the world table take damage; otherwise the reported
    // value stays 0.
    if (world.isTable(s.m_name)) {
        lua::LuaTable target = world.getTable(s.m_name);
        if (target.isNumber("strength")) {
            const float x = damage - numberOr(target, "defence", 0.0f);
            // A negative value, where defence exceeds damage, is still reported after flooring.
            value = x;
            if (x > 0.0f) {
                const float old = target.getNumber("strength");
                const float strength = old - x;
                target.setNumber("strength", strength);
                if (strength <= 0.0f) {
                    m_deadBlocks.setTable(s.m_name, s.m_record);
                    // The bird breaks through, keeping part of its speed.
                    if (legacy) {
                        // The surplus beyond the remaining strength sets the share. With mass 1,
                        // damage 20 and strength -2, the share is 35/20, capped at 1.
                        const float k = keptShare(LEGACY_KICK * IMPACT_DIVISOR * -strength, massR * damage);
                        setVelocity(r.m_name, k * vR.x, k * vR.y);
                    } else {
                        // The damage left over after breaking the block sets the share: damage 20,
                        // old strength 15 and vm 1 keep 0.25 of the speed.
                        const float k = keptShare(vm * (damage - old), damage);
                        r.m_velocityQueued = true;
                        r.m_queuedVelocityX = k * vR.x;
                        r.m_queuedVelocityY = k * vR.y;
                    }
                    // Disabling the contact for this step lets the bird pass where the block was
                    // instead of bouncing off it.
                    contact->SetEnabled(false);
                    // The script is told the strength actually removed, not the raw damage.
                    value = old;
                }
            }
        }
    }
    const float w = wobbleOf(damage);
    startWobble(r, w);
    // The bird always wobbles; the other object wobbles only if it has a wobble strength.
    if (s.m_wobbleStrength > 0.0f)
        startWobble(s, w);
    callProtected("birdCollision", r.m_name, s.m_name, damage, std::floor(value));
}

void GameLua::blocksMeet(Record& a, Record& b) {
    const lua::LuaTable world = m_objectsTable.getTable("world");
    // Each side's multiplier for hitting the other's material.
    auto factor = [&](const Record& side, const Record& other) {
        if (!side.m_record.isString("damageFactors"))
            return 1.0f;
        const lua::LuaTable multipliers = m_blockTable.getTable("damageFactors")
                                              .getTable(side.m_record.getString("damageFactors"))
                                              .getTable("damageMultiplier");
        return numberOr(multipliers, textOr(other.m_record, "material"), 1.0f);
    };
    // Each side takes the impact scaled by the other side's factor, so fB applies to a.
    const float fA = factor(a, b);
    const float fB = factor(b, a);
    const float impact =
        (a.m_body->GetMass() * a.m_body->GetLinearVelocity() - b.m_body->GetMass() * b.m_body->GetLinearVelocity())
            .Length() /
        IMPACT_DIVISOR;
    lua::LuaTable blocks = getTable("scoreTable").getTable("blocks");
    const float base = numberOr(blocks, "score", 0.0f);
    float score = 0.0f;
    // One side takes the other's multiplied impact; true when it counts as damaged.
    auto hit = [&](const Record& side, float f) {
        // An object without a world entry gets an empty table, has no numeric strength, and counts
        // as damaged without losing anything.
        lua::LuaTable target = world.isTable(side.m_name) ? world.getTable(side.m_name) : lua::LuaTable();
        if (!target.isNumber("strength"))
            return true;
        const float defence = numberOr(target, "defence", 0.0f);
        // Defence stops the hit only when strictly greater: with f 1, impact 3 and defence 3,
        // strength drops by 0 and the side still counts as damaged.
        if (target.isNumber("defence") && defence > f * impact)
            return false;
        const float old = target.getNumber("strength");
        const float strength = old - (f * impact - defence);
        target.setNumber("strength", strength);
        if (strength <= 0.0f) {
            m_deadBlocks.setTable(side.m_name, side.m_record);
            score += old;
        } else {
            // A surviving side scores the unmultiplied impact less its defence, and a broken one
            // scores its whole old strength.
            score += impact - defence;
        }
        return true;
    };
    const bool damagedA = hit(a, fB);
    const bool damagedB = hit(b, fA);
    const float w = wobbleOf(impact);
    for (Record* r : {&b, &a}) {
        if (r->m_wobbleStrength > 0.0f)
            startWobble(*r, w);
    }
    callProtected("blockCollision", a.m_name, b.m_name, impact, damagedA || damagedB, false);
    // Score is added only when positive and floored before scaling: 3.7 adds 30 to the stored
    // score.
    if (score > 0.0f)
        blocks.setNumber("score", base + BLOCK_SCORE_FACTOR * std::floor(score));
}
