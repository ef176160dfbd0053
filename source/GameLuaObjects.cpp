// Physics objects: creation by name, the script functions that move, push and
// remove them, and their parameters.
#include "GameLua.h"
#include "Particles.h"

#include "Box2DAdapter.h"

#include <game/Resources.h>
#include <lang/Debug.h>
#include <lang/Float.h>
#include <lang/Math.h>
#include <lua/LuaException.h>

#include <cmath>

namespace {

// Chooses which size fields of ObjectSpec are read, which checks apply and the "type" string
// written to the record.
enum Shape { BOX, CIRCLE, POLYGON };

// A material's index plus one is its material type number. For example, "wood" gives 1 and
// "kezbird_wix" gives 6.
const char* const MATERIALS[] = {"wood", "rock", "light", "propeller", "immovable", "kezbird_wix"};

/** Twice the signed area of the polygon. */
float doubleArea(const b2Vec2* points, int count) {
    // Shoelace sum of cross products around the ring. Counter-clockwise points come out positive:
    // the unit square (0,0),(1,0),(1,1),(0,1) gives 0+1+1+0 = 2, an area of 1.
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += b2Cross(points[i], points[(i + 1) % count]);
    return sum;
}

// Exact float equality: a point moved even by rounding does not count as an input.
bool isInput(const b2Vec2& v, const b2Vec2* points, int count) {
    for (int i = 0; i < count; ++i) {
        if (points[i] == v)
            return true;
    }
    return false;
}

} // namespace

/** What a creation function was given. */
struct GameLua::ObjectSpec {
    // Used in the error messages. The argument positions quoted in them count from x as 3.
    const char* function;
    Shape shape;
    // Name and sprite are references. The spec must not outlive the strings handed to the creation
    // call.
    const lang::String& name;
    const lang::String& sprite;
    float x;
    float y;
    float width;
    float height;
    // Only circles use the radius; boxes and polygons pass -1. Circles in turn pass 0 for width
    // and height.
    float radius;
    float density;
    float friction;
    float restitution;
    bool collisionEnabled;
    bool isBird;
    float z;
};

void GameLua::createBoxLua(const lang::String& name, const lang::String& sprite, float x, float y, float width,
                           float height, float density, float friction, float restitution, bool collisionEnabled,
                           bool isBird, float z) {
    // The box is made from width and height. Its vertices are not taken from m_vertices.
    createObject({"createBox", BOX, name, sprite, x, y, width, height, -1.0f, density, friction, restitution,
                  collisionEnabled, isBird, z});
}

void GameLua::createCircleLua(const lang::String& name, const lang::String& sprite, float x, float y, float radius,
                              float density, float friction, float restitution, bool collisionEnabled, bool isBird,
                              float z) {
    createObject({"createCircle", CIRCLE, name, sprite, x, y, 0.0f, 0.0f, radius, density, friction, restitution,
                  collisionEnabled, isBird, z});
}

void GameLua::createPolygonLua(const lang::String& name, const lang::String& sprite, float x, float y, float width,
                               float height, float density, float friction, float restitution, bool collisionEnabled,
                               bool isBird, float z) {
    // The outline comes from the vertices added since the last clearVertices. Width and height are
    // only recorded.
    createObject({"createPolygon", POLYGON, name, sprite, x, y, width, height, -1.0f, density, friction, restitution,
                  collisionEnabled, isBird, z});
}

void GameLua::createObject(const ObjectSpec& spec) {
    // Every check comes before anything is made, so a refused creation leaves nothing behind.
    const char* fn = spec.function;
    Box2DAdapter::checkUnlocked(m_world, fn);
    Box2DAdapter::checkFinite(spec.x, fn, 3);
    Box2DAdapter::checkFinite(spec.y, fn, 4);
    // Argument position of density in error messages. A circle has one size argument, so density
    // is 6; boxes and polygons have two, so it is 7.
    const int after = spec.shape == CIRCLE ? 6 : 7;
    if (spec.shape == CIRCLE) {
        const float radius = Box2DAdapter::checkFinite(spec.radius, fn, 5);
        // The radius must be positive with a square above b2_epsilon. For example, 1e-4 squares to
        // 1e-8 and is refused.
        if (!(radius > 0.0f && radius * radius > b2_epsilon))
            throw lua::LuaException(lang::Format("{0}: shape has no area", fn));
    } else {
        Box2DAdapter::checkFinite(spec.width, fn, 5);
        Box2DAdapter::checkFinite(spec.height, fn, 6);
    }
    // A moving body of next to no mass takes any impulse as an overflowing speed.
    const float density = Box2DAdapter::checkFinite(spec.density, fn, after);
    // Zero density is allowed and makes a static body. Only positive values below b2_epsilon are
    // refused.
    if (density > 0.0f && density < b2_epsilon)
        throw lua::LuaException(lang::Format("{0}: {1} is too small a density", fn, after));
    Box2DAdapter::checkFinite(spec.friction, fn, after + 1);
    Box2DAdapter::checkFinite(spec.restitution, fn, after + 2);
    if (spec.shape == BOX && !(spec.width * spec.height > b2_epsilon))
        throw lua::LuaException(lang::Format("{0}: shape has no area", fn));
    if (spec.shape == POLYGON) {
        // The count is checked before polygonShape copies the vertices into its fixed array of
        // b2_maxPolygonVertices points.
        if (m_vertices.size() < 3 || m_vertices.size() > b2_maxPolygonVertices)
            throw lua::LuaException(lang::Format("{0}: needs 3 to 8 vertices", fn));
        for (int i = 0; i < m_vertices.size(); ++i) {
            // Names the offending vertex, counting from 1, in the error.
            const lang::String key = lang::Format("vertex {0}", i + 1).format();
            Box2DAdapter::checkFinite(m_vertices[i].x, fn, key);
            Box2DAdapter::checkFinite(m_vertices[i].y, fn, key);
        }
        // This shape only validates. createPolygon builds it again from the same vertices.
        b2PolygonShape shape;
        if (!polygonShape(shape))
            throw lua::LuaException(lang::Format("{0}: shape has no area", fn));
    }
    lua::LuaTable world = m_objectsTable.getTable("world");
    // An object already under this name is removed, joints included, only after every check
    // passed. A refused call therefore keeps the old object.
    if (m_objects.containsKey(spec.name))
        removeObject(spec.name);

    // The record is handed to createBody, which attaches it to the fixture, before it is stored by
    // name.
    lang::Ptr<RenderObjectData> record = new RenderObjectData;
    b2Body* body;
    if (spec.shape == BOX)
        body = createBox(record, spec.x, spec.y, spec.width, spec.height, spec.density, spec.friction, spec.restitution);
    else if (spec.shape == CIRCLE)
        body = createCircle(record, spec.x, spec.y, spec.radius, spec.density, spec.friction, spec.restitution);
    else
        body = createPolygon(record, spec.x, spec.y, spec.density, spec.friction, spec.restitution);
    m_objects.put(spec.name, record);

    lua::LuaTable script(state());
    script.setString("name", spec.name);
    script.setString("sprite", spec.sprite);
    script.setString("type", spec.shape == BOX ? "box" : spec.shape == CIRCLE ? "circle" : "polygon");
    script.setNumber("x", spec.x);
    script.setNumber("y", spec.y);
    if (spec.shape == CIRCLE) {
        script.setNumber("radius", spec.radius);
    } else {
        script.setNumber("width", spec.width);
        script.setNumber("height", spec.height);
    }
    script.setNumber("angle", 0.0f);
    script.setNumber("density", spec.density);
    script.setNumber("friction", spec.friction);
    script.setNumber("restitution", spec.restitution);
    // Read after the fixture exists, so it is the body's real mass; a static body reports 0.
    script.setNumber("mass", body->GetMass());
    script.setNumber("xVel", 0.0f);
    script.setNumber("yVel", 0.0f);
    script.setNumber("z_order", spec.z);
    script.setNumber("animTimer", 0.0f);
    script.setNumber("animFrame", 1.0f);
    script.setNumber("animThresholdTimer", 0.0f);
    // Stored as the number 1 or 0, not a boolean.
    script.setNumber("collisionEnabled", spec.collisionEnabled ? 1.0f : 0.0f);
    world.setTable(spec.name, script);
    record->m_name = spec.name;
    // The record keeps the table as stored in the world table, not the local one built above.
    record->m_record = world.getTable(spec.name);

    record->m_body = body;
    record->m_spriteName = spec.sprite;
    resolveSprite(record, spec.sprite, spec.shape == POLYGON);
    // Both snapshots start at the spawn pose, so there is no movement to interpolate from an
    // earlier place.
    const Pose start = {spec.x, spec.y, 0.0f};
    record->m_snapshot[0] = start;
    record->m_snapshot[1] = start;
    record->m_x = spec.x;
    record->m_y = spec.y;
    if (spec.shape == CIRCLE) {
        record->m_radius = spec.radius;
        record->m_isCircle = true;
    } else {
        record->m_width = spec.width;
        record->m_height = spec.height;
    }
    record->m_isBird = spec.isBird;
    record->m_collisionEnabled = spec.collisionEnabled;
    record->m_z = spec.z;
    // Bird circles and polygons get angular damping 2, replacing the 1 that createBody set.
    if (spec.isBird && spec.shape != BOX)
        body->SetAngularDamping(2.0f);
    // Only circle birds enter m_vozuv. A box or polygon bird does not.
    if (spec.isBird && spec.shape == CIRCLE)
        m_vozuv.put(spec.name, record);
    // The box named "ground" is the level's floor: it is never drawn.
    if (!(spec.shape == BOX && spec.name == "ground"))
        m_zOrder[lang::Float::toIntSaturated(spec.z)].add(spec.name);
}

// A composite sprite set with this name wins. Otherwise an empty name sets no sprite, polygons
// need their own sprite sheet, and other shapes go through getSprite.
void GameLua::resolveSprite(RenderObjectData* record, const lang::String& sprite, bool polygon) {
    if (game::CompoSpriteSet* set = m_resources->findCompoSpriteSet(sprite)) {
        record->m_isCompoSprite = true;
        record->m_compoSprite = set->getCompoSprite(sprite);
        return;
    }
    if (sprite.length() == 0)
        return;
    if (polygon) {
        game::SpriteSheet* sheet = m_resources->findSpriteSheet(sprite);
        if (!sheet) {
            lang::Debug::warning("Sprite not found: %s\n", sprite.c_str());
            return;
        }
        record->m_sprite = sheet->getSprite(sprite);
    } else {
        record->m_sprite = m_resources->getSprite(sprite);
    }
    // The sheet is taken from the sprite only when a sprite was found.
    if (record->m_sprite)
        record->m_spriteSheet = record->m_sprite->getSheet();
}

// Every body gets one non-sensor fixture, category 1 and mask 0xFFFF with group 0. At the filter
// level it collides with everything.
b2Body* GameLua::createBody(RenderObjectData* record, b2BodyType type, float x, float y, const b2Shape& shape,
                            float density, float friction, float restitution) {
    b2BodyDef bodyDef;
    bodyDef.position.Set(x, y);
    bodyDef.angularDamping = 1.0f;
    bodyDef.type = type;
    b2Body* body = m_world->CreateBody(&bodyDef);
    b2FixtureDef fixtureDef;
    fixtureDef.shape = &shape;
    Box2DAdapter::setRecord(fixtureDef, record);
    fixtureDef.friction = friction;
    fixtureDef.restitution = restitution;
    fixtureDef.density = density;
    fixtureDef.isSensor = false;
    fixtureDef.filter.categoryBits = 1;
    fixtureDef.filter.maskBits = 0xFFFF;
    fixtureDef.filter.groupIndex = 0;
    body->CreateFixture(&fixtureDef);
    return body;
}

b2Body* GameLua::createBox(RenderObjectData* record, float x, float y, float width, float height, float density,
                           float friction, float restitution) {
    b2PolygonShape shape;
    shape.SetAsBox(width / 2.0f, height / 2.0f);
    // A box is static at density 0 or exactly 100. Circles and polygons are static only at 0.
    const bool isStatic = density == 0.0f || density == 100.0f;
    return createBody(record, isStatic ? b2_staticBody : b2_dynamicBody, x, y, shape, density, friction, restitution);
}

b2Body* GameLua::createCircle(RenderObjectData* record, float x, float y, float radius, float density, float friction,
                              float restitution) {
    b2CircleShape shape;
    shape.m_radius = radius;
    return createBody(record, density == 0.0f ? b2_staticBody : b2_dynamicBody, x, y, shape, density, friction,
                      restitution);
}

// Builds the outline from m_vertices and reports whether Box2D kept it as given. Every hull vertex
// must be one of the input points, and the area must exceed b2_epsilon.
bool GameLua::polygonShape(b2PolygonShape& shape) const {
    b2Vec2 points[b2_maxPolygonVertices];
    const int count = m_vertices.size();
    for (int i = 0; i < count; ++i)
        points[i].Set(m_vertices[i].x, m_vertices[i].y);
    // Set falls back to a 2 x 2 box when the welded hull has fewer than three
    // points, and computes no sound mass for a sliver: both are refused.
    shape.Set(points, count);
    for (int i = 0; i < shape.m_count; ++i) {
        if (!isInput(shape.m_vertices[i], points, count))
            return false;
    }
    return doubleArea(shape.m_vertices, shape.m_count) * 0.5f > b2_epsilon;
}

b2Body* GameLua::createPolygon(RenderObjectData* record, float x, float y, float density, float friction,
                               float restitution) {
    b2PolygonShape shape;
    // The result is ignored; createObject has already run this check on the same vertices.
    polygonShape(shape);
    return createBody(record, density == 0.0f ? b2_staticBody : b2_dynamicBody, x, y, shape, density, friction,
                      restitution);
}

// The vertices stay after a polygon is made. The next polygon reuses them until this call or
// further addVertex calls change them.
void GameLua::clearVertices() {
    m_vertices.clear();
}

void GameLua::addVertex(float x, float y) {
    m_vertices.add(math::float2(x, y));
}

// A missing name is logged without a newline and gives null. Each lookup helper below treats that
// as "do nothing".
GameLua::RenderObjectData* GameLua::findObject(const lang::String& name) {
    RenderObjectData* record = m_objects.get(name);
    if (!record)
        lang::Debug::printf("Body name : %s", name.c_str());
    return record;
}

b2Body* GameLua::getBody(const lang::String& name) {
    RenderObjectData* record = findObject(name);
    return record ? record->m_body : nullptr;
}

// Linear scan of all objects. A body not found gives an empty string.
lang::String GameLua::getBodyName(const b2Body* body) const {
    for (ObjectTable::Iterator it = m_objects.begin(); it != m_objects.end(); ++it) {
        if (it.value()->m_body == body)
            return it.key();
    }
    return lang::String();
}

lua::LuaTable GameLua::worldRecord(const lang::String& name) const {
    return m_objectsTable.getTable("world").getTable(name);
}

// An unknown material leaves the material type as it was. A later match in the list would override
// an earlier one.
void GameLua::setMaterial(const lang::String& name, const lang::String& material) {
    RenderObjectData* record = findObject(name);
    if (!record)
        return;
    for (int i = 0; i < 6; ++i) {
        if (material == MATERIALS[i])
            record->m_materialType = i + 1;
    }
}

// Parameter and value are converted to ints; flag is true only when value converts to 1. Numbers
// not listed, such as 3 and 4, do nothing.
void GameLua::setObjectParameter(const lang::String& name, float parameter, float value) {
    RenderObjectData* r = findObject(name);
    if (!r)
        return;
    const bool flag = lang::Float::toIntSaturated(value) == 1;
    switch (lang::Float::toIntSaturated(parameter)) {
    case 1:
        r->m_isCharacter = flag;
        if (flag) {
            // Clearing the flag later does not remove the object from m_characters; only
            // removeObject does.
            m_characters.put(name, r);
            r->m_wobbleTime = 0.0f;
            r->m_wobbleAmplitude = 0.0f;
            r->m_wobbleStart = 0.0f;
        }
        break;
    case 2:
        Box2DAdapter::checkUnlocked(m_world, "setObjectParameter");
        // Changing a body's type needs an unlocked world, hence the check here and no other case.
        r->m_body->SetType(value == 0.0f ? b2_staticBody : b2_dynamicBody);
        break;
    case 5:
        // Sets the current and the base scale together, on both axes.
        r->m_scaleX = r->m_scaleY = r->m_baseScaleX = r->m_baseScaleY = value;
        break;
    case 6:
        r->m_wobbleStrength = value;
        break;
    case 7:
        r->m_wobbleSpeed = value;
        break;
    case 8:
        r->m_mirrored = flag;
        break;
    case 9:
        r->m_mirrorByDirection = flag;
        break;
    case 10:
        r->m_upright = flag;
        break;
    case 11:
        r->m_noBirdBumpWobble = flag;
        break;
    case 12:
        r->m_ignoredByMotionChecks = flag;
        break;
    case 13:
        r->m_animatedByScript = flag;
        break;
    case 14:
        r->m_getsUp = flag;
        break;
    case 15:
        r->m_passThrough = flag;
        break;
    default:
        break;
    }
}

void GameLua::setCollisionEnabled(const lang::String& name, bool enabled) {
    Box2DAdapter::checkUnlocked(m_world, "setCollisionEnabled");
    RenderObjectData* record = findObject(name);
    if (!record)
        return;
    // Switching the body off and on drops its contacts, so the filter decides afresh.
    Box2DAdapter::setActive(record->m_body, false);
    Box2DAdapter::setActive(record->m_body, true);
    record->m_collisionEnabled = enabled;
}

// Moves the body keeping its angle, and writes the new place to the script record, the drawn
// position and both snapshots.
void GameLua::setPosition(const lang::String& name, float x, float y) {
    Box2DAdapter::checkUnlocked(m_world, "setPosition");
    Box2DAdapter::checkFinite(x, "setPosition", 2);
    Box2DAdapter::checkFinite(y, "setPosition", 3);
    RenderObjectData* r = findObject(name);
    if (!r)
        return;
    r->m_body->SetTransform(b2Vec2(x, y), r->m_body->GetAngle());
    lua::LuaTable script = worldRecord(name);
    script.setNumber("x", x);
    script.setNumber("y", y);
    // The new place is the drawn one at once: nothing is interpolated from the old.
    r->m_x = x;
    r->m_y = y;
    for (Pose& pose : r->m_snapshot) {
        pose.x = x;
        pose.y = y;
    }
}

void GameLua::setRotation(const lang::String& name, float angle) {
    Box2DAdapter::checkUnlocked(m_world, "setRotation");
    Box2DAdapter::checkFinite(angle, "setRotation", 2);
    RenderObjectData* r = findObject(name);
    if (!r)
        return;
    // Wraps into [0, 2π). For example, -1 becomes 5.283 and 7 becomes 0.717.
    const float turn = 2.0f * lang::Math::PI;
    float wrapped = std::fmod(angle, turn);
    if (wrapped < 0.0f)
        wrapped += turn;
    r->m_body->SetTransform(r->m_body->GetPosition(), wrapped);
    worldRecord(name).setNumber("angle", wrapped);
    r->m_angle = wrapped;
    r->m_snapshot[0].angle = wrapped;
    r->m_snapshot[1].angle = wrapped;
}

void GameLua::setVelocity(const lang::String& name, float vx, float vy) {
    Box2DAdapter::checkFinite(vx, "setVelocity", 2);
    Box2DAdapter::checkFinite(vy, "setVelocity", 3);
    if (b2Body* body = getBody(name))
        body->SetLinearVelocity(b2Vec2(vx, vy));
}

void GameLua::setAngularVelocity(const lang::String& name, float w) {
    Box2DAdapter::checkFinite(w, "setAngularVelocity", 2);
    if (b2Body* body = getBody(name))
        body->SetAngularVelocity(w);
}

// Returns the speed (length of the velocity), not a vector; an unknown object gives 0.
float GameLua::getVelocity(const lang::String& name) {
    b2Body* body = getBody(name);
    return body ? body->GetLinearVelocity().Length() : 0.0f;
}

float GameLua::getAngularVelocity(const lang::String& name) {
    b2Body* body = getBody(name);
    return body ? body->GetAngularVelocity() : 0.0f;
}

// Returns the record's angle rather than reading the body.
float GameLua::getAngle(const lang::String& name) {
    RenderObjectData* record = findObject(name);
    return record ? record->m_angle : 0.0f;
}

void GameLua::applyForce(const lang::String& name, float fx, float fy, float px, float py) {
    const char* fn = "applyForce";
    const b2Vec2 force(Box2DAdapter::checkFinite(fx, fn, 2), Box2DAdapter::checkFinite(fy, fn, 3));
    const b2Vec2 point(Box2DAdapter::checkFinite(px, fn, 4), Box2DAdapter::checkFinite(py, fn, 5));
    if (b2Body* body = getBody(name))
        Box2DAdapter::applyForce(body, force, point);
}

void GameLua::applyImpulse(const lang::String& name, float ix, float iy, float px, float py) {
    const char* fn = "applyImpulse";
    const b2Vec2 impulse(Box2DAdapter::checkFinite(ix, fn, 2), Box2DAdapter::checkFinite(iy, fn, 3));
    const b2Vec2 point(Box2DAdapter::checkFinite(px, fn, 4), Box2DAdapter::checkFinite(py, fn, 5));
    if (b2Body* body = getBody(name))
        Box2DAdapter::applyLinearImpulse(body, impulse, point);
}

void GameLua::setSleeping(const lang::String& name, bool sleep) {
    // Box2D's awake flag is the opposite of sleep.
    if (b2Body* body = getBody(name))
        body->SetAwake(!sleep);
}

void GameLua::removeObject(const lang::String& name) {
    Box2DAdapter::checkUnlocked(m_world, "removeObject");
    // The smart pointer keeps the record alive after m_objects drops it below.
    lang::Ptr<RenderObjectData> record = findObject(name);
    if (!record)
        return;
    // The layer is taken before the record leaves m_objects; the same conversion placed the name
    // when it was created.
    const int z = lang::Float::toIntSaturated(record->m_z);
    // Both tables, whatever the flags say now: a bird may also be a character.
    m_characters.remove(name);
    m_vozuv.remove(name);
    // Neighbours are woken while the body still exists, so objects resting on it react to its
    // removal.
    Box2DAdapter::wakeNeighbours(record->m_body);
    m_world->DestroyBody(record->m_body);
    record->m_body = nullptr;
    m_objects.remove(name);
    if (m_zOrder.containsKey(z)) {
        lang::Array<lang::String>& names = m_zOrder[z];
        for (int i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                names.remove(i);
                break;
            }
        }
    }
    // bodyGone is true because DestroyBody above already took the Box2D joints.
    removeJoints(name, true);
}

// Switches edit mode. The particle cache is cleared on every call, entering or leaving.
void GameLua::setEditing(bool editing) {
    m_editing = editing;
    // An edited particleTable is read again.
    m_particles->clearParticleCache();
}
