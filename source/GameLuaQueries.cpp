// What the scripts ask of the world: the objects along a segment or inside a
// box, and points between an object's frame and the world.
#include "GameLua.h"
#include "ScriptValues.h"

#include "Box2DAdapter.h"

#include <lua/LuaState.h>

#include <cmath>

using scriptvalues::numberOr;

namespace {

/** Collects the bodies of the fixtures overlapping a box. */
class QueryCallback : public b2QueryCallback {
public:
    QueryCallback(const b2Vec2& point, lang::Array<b2Body*>* bodies, bool includeStatic)
        : m_point(point), m_bodies(bodies), m_includeStatic(includeStatic) {}

    bool ReportFixture(b2Fixture* fixture) override {
        if (m_includeStatic || fixture->GetBody()->GetType() != b2_staticBody)
            m_bodies->add(fixture->GetBody());
        return true;
    }

private:
    b2Vec2 m_point;
    lang::Array<b2Body*>* m_bodies;
    bool m_includeStatic;
};

/** Collects the moving, solid bodies along a whole segment. */
class RayCastCallback : public b2RayCastCallback {
public:
    explicit RayCastCallback(lang::Array<b2Body*>* bodies) : m_bodies(bodies) {}

    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override {
        if (fixture->GetBody()->GetType() != b2_staticBody && !fixture->IsSensor())
            m_bodies->add(fixture->GetBody());
        // 1 keeps the ray whole, so every fixture along it is reported.
        return 1.0f;
    }

private:
    lang::Array<b2Body*>* m_bodies;
};

bool finite(const b2Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

/** Pushes a new array table of the objects' names, "" for a body that has no record. */
void pushNames(lua::LuaState* lua, const lang::Array<b2Body*>& bodies) {
    lua::LuaTable names(lua);
    for (int i = 0; i < bodies.size(); ++i) {
        // Every object's body has one fixture, which carries its record.
        const auto* record = static_cast<const GameLua::RenderObjectData*>(Box2DAdapter::record(bodies[i]->GetFixtureList()));
        names.setString(i + 1, record ? record->m_name : lang::String());
    }
    lua->pushTable(names);
}

/** Reads (name, x, y) and pushes the point turned into world or object coordinates; nothing for an unknown name. */
int pushPoint(GameLua& host, lua::LuaState* lua, bool toWorld) {
    const lang::String name = lua->toString(1);
    const b2Vec2 point(lua->toNumber(2), lua->toNumber(3));
    const b2Body* body = host.getBody(name);
    if (!body)
        return 0;
    const b2Vec2 p = toWorld ? body->GetWorldPoint(point) : body->GetLocalPoint(point);
    lua->pushNumber(p.x);
    lua->pushNumber(p.y);
    return 2;
}

} // namespace

int GameLua::getRayCastedObjects(lua::LuaState* lua) {
    const lua::LuaTable t = lastTable(lua);
    const b2Vec2 p1(numberOr(t, "x1", 0.0f), numberOr(t, "y1", 0.0f));
    const b2Vec2 p2(numberOr(t, "x2", 0.0f), numberOr(t, "y2", 0.0f));
    lang::Array<b2Body*> bodies;
    // Box2D needs a ray of finite, non-zero length.
    if (finite(p1) && finite(p2) && !(p1 == p2)) {
        RayCastCallback callback(&bodies);
        m_world->RayCast(&callback, p1, p2);
    }
    pushNames(lua, bodies);
    return 1;
}

int GameLua::getIntersectingObjects(lua::LuaState* lua) {
    const lua::LuaTable t = lastTable(lua);
    const b2Vec2 point(numberOr(t, "x", 0.0f), numberOr(t, "y", 0.0f));
    b2AABB box;
    box.lowerBound = point + b2Vec2(numberOr(t, "left", 0.0f), numberOr(t, "down", 0.0f));
    box.upperBound = point + b2Vec2(numberOr(t, "right", 0.0f), numberOr(t, "up", 0.0f));
    lang::Array<b2Body*> bodies;
    QueryCallback callback(point, &bodies, true);
    m_world->QueryAABB(&callback, box);
    pushNames(lua, bodies);
    return 1;
}

int GameLua::getWorldPoint(lua::LuaState* lua) {
    return pushPoint(*this, lua, true);
}

int GameLua::getLocalPoint(lua::LuaState* lua) {
    return pushPoint(*this, lua, false);
}
