// Physics objects made, changed and removed by script.
#include "support/GameLuaFixture.h"

#include "../../zo3d/tests/ResourceTestUtil.h"

#include <Box2DAdapter.h>
#include <lang/Math.h>
#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using Record = GameLua::RenderObjectData;

/** A host whose scripts have made their object table. */
struct ObjectsFixture : GameLuaFixture {
    // Creation looks records up in objects.world; the last refused-shape case shows a nil world
    // makes it fail.
    ObjectsFixture() { run("objects.world = {}"); }

    Record* record(const char* name) { return host->objects().get(name); }
    // Dereferences the record, so it is only called for names that exist.
    b2Body* body(const char* name) { return record(name)->m_body; }
    int bodies() const { return host->world()->GetBodyCount(); }
    bool drawn(int z, const char* name) const {
        // The z-order map is checked for the key before its list is fetched.
        if (!host->zOrder().containsKey(z))
            return false;
        for (const lang::String& n : host->zOrder().get(z))
            if (n == name)
                return true;
        return false;
    }
};

// Clears the vertex list and adds a right triangle of area 2 × 1 / 2 = 1; it is put before every
// creation case so that polygons have vertices.
const char TRIANGLE[] = "clearVertices() addVertex(0, 0) addVertex(2, 0) addVertex(0, 1) ";

TEST(GameLuaObjects, CreationSetsBodyTypeDampingAndTables) {
    const struct {
        const char* call;
        const char* name;
        float density;
        bool bird;
        // Expected body type: density 0 gives static and 1 gives dynamic; 100 gives static for a
        // box but dynamic for a circle or polygon in these cases.
        b2BodyType type;
        // Expected angular damping: 2 only for a circle made as a bird, 1 otherwise.
        float damping;
        // Only a circle made as a bird is expected in the vozuv map.
        bool inVozuv;
        // Every case is drawn except a box named exactly "ground"; "Ground", "ground " and a
        // circle named "ground" are drawn.
        bool inZOrder;
    } cases[] = {
        {"createBox", "b", 0, false, b2_staticBody, 1, false, true},
        {"createBox", "b", 1, false, b2_dynamicBody, 1, false, true},
        {"createBox", "b", 100, false, b2_staticBody, 1, false, true},
        {"createCircle", "c", 0, false, b2_staticBody, 1, false, true},
        {"createCircle", "c", 100, false, b2_dynamicBody, 1, false, true},
        {"createPolygon", "p", 0, false, b2_staticBody, 1, false, true},
        {"createPolygon", "p", 100, false, b2_dynamicBody, 1, false, true},
        {"createCircle", "bird", 1, true, b2_dynamicBody, 2, true, true},
        {"createPolygon", "bird", 1, true, b2_dynamicBody, 2, false, true},
        {"createBox", "bird", 1, true, b2_dynamicBody, 1, false, true},
        {"createBox", "ground", 0, false, b2_staticBody, 1, false, false},
        {"createBox", "Ground", 0, false, b2_staticBody, 1, false, true},
        {"createBox", "ground ", 0, false, b2_staticBody, 1, false, true},
        {"createCircle", "ground", 0, false, b2_staticBody, 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + c.name + " " + std::to_string(c.density));
        ObjectsFixture f;
        // A circle takes one radius argument where a box or polygon takes width and height, so the
        // argument lists differ in length.
        const std::string size = std::string(c.call) == "createCircle" ? "0.5" : "2, 1";
        // The last argument, 2.7, is the z order; drawn(2, ...) shows it is truncated to 2.
        f.run(std::string(TRIANGLE) + c.call + "('" + c.name + "', '', 3, 4, " + size + ", " +
              std::to_string(c.density) + ", 0.5, 0.1, true, " + (c.bird ? "true" : "false") + ", 2.7)");
        b2Body* body = f.body(c.name);
        EXPECT_EQ(c.type, body->GetType());
        EXPECT_EQ(c.damping, body->GetAngularDamping());
        EXPECT_EQ(b2Vec2(3, 4), body->GetPosition());
        EXPECT_EQ(c.inVozuv, f.host->vozuv().containsKey(c.name));
        EXPECT_EQ(c.inZOrder, f.drawn(2, c.name));
        const b2Fixture* fixture = body->GetFixtureList();
        ASSERT_NE(nullptr, fixture);
        EXPECT_EQ(nullptr, fixture->GetNext());
        // The fixture's user data leads back to the very record the host keeps under the name.
        EXPECT_EQ(f.record(c.name), Box2DAdapter::record(fixture));
        EXPECT_EQ(c.density, fixture->GetDensity());
        EXPECT_EQ(0.5f, fixture->GetFriction());
        EXPECT_EQ(0.1f, fixture->GetRestitution());
        EXPECT_FALSE(fixture->IsSensor());
        // Every fixture gets the default category, mask and group, whatever its kind.
        EXPECT_EQ(1, fixture->GetFilterData().categoryBits);
        EXPECT_EQ(0xFFFF, fixture->GetFilterData().maskBits);
        EXPECT_EQ(0, fixture->GetFilterData().groupIndex);
        EXPECT_EQ(c.bird, f.record(c.name)->m_isBird);
    }
}

// mass is density times area: box 2 × 1 × 3 = 6; polygon with vertices (0,0), (2,0), (0,3) has
// area 3 and density 2, giving 6; a circle with density 0 gives 0.
TEST(GameLuaObjects, ScriptRecordHasExactlyTheCreationKeys) {
    const struct {
        const char* call;
        const char* keys;
    } cases[] = {
        {"createBox('o', 'spr', 3, 4, 2, 1, 3, 0.5, 0.25, true, false, 7)",
         "angle=0 animFrame=1 animThresholdTimer=0 animTimer=0 collisionEnabled=1 density=3 friction=0.5 height=1 "
         "mass=6 name=o restitution=0.25 sprite=spr type=box width=2 x=3 xVel=0 y=4 yVel=0 z_order=7"},
        {"createCircle('o', '', 3, 4, 0.5, 0, 0.5, 0.25, false, true, -1)",
         "angle=0 animFrame=1 animThresholdTimer=0 animTimer=0 collisionEnabled=0 density=0 friction=0.5 mass=0 "
         "name=o radius=0.5 restitution=0.25 sprite= type=circle x=3 xVel=0 y=4 yVel=0 z_order=-1"},
        {"addVertex(0, 0) addVertex(2, 0) addVertex(0, 3) createPolygon('o', '', 3, 4, 2, 3, 2, 0.5, 0.25, true, false, 0)",
         "angle=0 animFrame=1 animThresholdTimer=0 animTimer=0 collisionEnabled=1 density=2 friction=0.5 height=3 "
         "mass=6 name=o restitution=0.25 sprite= type=polygon width=2 x=3 xVel=0 y=4 yVel=0 z_order=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        ObjectsFixture f;
        // Gathers the record's keys as sorted "key=value" pairs, so both any extra key and any
        // missing one change the text.
        f.run(std::string(c.call) +
              " local keys = {} for k, v in _G.pairs(objects.world.o) do _G.table.insert(keys, k .. '=' .. "
              "_G.tostring(v)) end _G.table.sort(keys) text = _G.table.concat(keys, ' ')");
        EXPECT_EQ(c.keys, std::string(f.host->getString("text").c_str()));
        // The host record's m_record is the same Lua table as objects.world.o: a number set from
        // C++ is read back by the script.
        f.record("o")->m_record.setNumber("probe", 1);
        f.run("probe = objects.world.o.probe");
        EXPECT_EQ(1.0f, f.host->getNumber("probe"));
    }
}

TEST(GameLuaObjects, ZOrderTruncatesAndKeepsCreationOrder) {
    ObjectsFixture f;
    // The z values truncate toward zero: 2.9, 2.1 and 2 go to 2, -0.5 to 0, -1.5 to -1, and 1e30
    // clamps to the largest int.
    f.run("for i, z in _G.ipairs({2.9, -0.5, 2.1, -1.5, 1e30, 2}) do createBox('o' .. i, '', 0, 0, 1, 1, 0, 0, 0, true, "
          "false, z) end");
    const auto names = [&](int z) {
        std::string text;
        for (const lang::String& n : f.host->zOrder().get(z))
            text += std::string(n.c_str()) + " ";
        return text;
    };
    // Within one z the names keep their creation order.
    EXPECT_EQ("o1 o3 o6 ", names(2));
    EXPECT_EQ("o2 ", names(0));
    EXPECT_EQ("o4 ", names(-1));
    EXPECT_EQ("o5 ", names(std::numeric_limits<int>::max()));
}

TEST(GameLuaObjects, PolygonTakesTheWholeVertexListAndKeepsIt) {
    ObjectsFixture f;
    // The second polygon is made without new vertices, so creating a polygon leaves the list in
    // place.
    f.run(std::string(TRIANGLE) + "createPolygon('p', '', 5, 6, 2, 1, 1, 0, 0, true, false, 0) "
          "createPolygon('q', '', 5, 6, 2, 1, 1, 0, 0, true, false, 0)");
    for (const char* name : {"p", "q"}) {
        const auto* shape = static_cast<const b2PolygonShape*>(f.body(name)->GetFixtureList()->GetShape());
        ASSERT_EQ(3, shape->m_count);
        std::vector<std::pair<float, float>> points;
        for (int i = 0; i < 3; ++i)
            points.emplace_back(shape->m_vertices[i].x, shape->m_vertices[i].y);
        // Sorted because Box2D builds the shape as a convex hull and may store the points in
        // another order.
        std::sort(points.begin(), points.end());
        EXPECT_EQ((std::vector<std::pair<float, float>>{{0, 0}, {0, 1}, {2, 0}}), points);
        // Area 1 times density 1.
        EXPECT_FLOAT_EQ(1.0f, f.body(name)->GetMass());
    }
    // A concave list becomes its hull.
    f.run("clearVertices() addVertex(0, 0) addVertex(2, 0) addVertex(1, 0.5) addVertex(2, 2) addVertex(0, 2) "
          "createPolygon('r', '', 0, 0, 2, 2, 1, 0, 0, true, false, 0)");
    // The dent at (1, 0.5) falls inside the hull, leaving four of the five points.
    EXPECT_EQ(4, static_cast<const b2PolygonShape*>(f.body("r")->GetFixtureList()->GetShape())->m_count);
}

TEST(GameLuaObjects, RefusedShapesLeaveNothingBehind) {
    const struct {
        const char* script;
        // Expected error text; argument numbers count the name as 1, so for createBox 3 is x, 5 is
        // width and 7 is density, and for createCircle 5 is the radius and 6 the density.
        const char* error;
    } cases[] = {
        {"addVertex(0, 0) addVertex(1, 0) createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
         "createPolygon: needs 3 to 8 vertices"},
        {"for i = 1, 9 do addVertex(_G.math.cos(i), _G.math.sin(i)) end "
         "createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
         "createPolygon: needs 3 to 8 vertices"},
        {"addVertex(0, 0) addVertex(1, 0) addVertex(2, 0) createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
         "createPolygon: shape has no area"},
        {"addVertex(0, 0) addVertex(0.01, 0) addVertex(0, 0.01) "
         "createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
         "createPolygon: shape has no area"},
        {"addVertex(0, 0) addVertex(0/0, 0) addVertex(0, 1) createPolygon('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
         "createPolygon: vertex 2 is not a finite number"},
        {"createBox('o', '', 0, 0, 0, 1, 1, 0, 0, true, false, 0)", "createBox: shape has no area"},
        {"createBox('o', '', 0, 0, 1e-30, 1, 1, 0, 0, true, false, 0)", "createBox: shape has no area"},
        {"createBox('o', '', 0, 0, -1, 2, 1, 0, 0, true, false, 0)", "createBox: shape has no area"},
        {"createBox('o', '', 0, 0, 1/0, 1, 1, 0, 0, true, false, 0)", "createBox: 5 is not a finite number"},
        {"createBox('o', '', 0/0, 0, 1, 1, 1, 0, 0, true, false, 0)", "createBox: 3 is not a finite number"},
        {"createCircle('o', '', 0, 0, 0, 1, 0, 0, true, false, 0)", "createCircle: shape has no area"},
        {"createCircle('o', '', 0, 0, -1, 1, 0, 0, true, false, 0)", "createCircle: shape has no area"},
        {"createCircle('o', '', 0, 0, 1e-30, 1, 0, 0, true, false, 0)", "createCircle: shape has no area"},
        {"createBox('o', '', 0, 0, 1, 1, 1e-30, 0, 0, true, false, 0)", "createBox: 7 is too small a density"},
        {"createCircle('o', '', 0, 0, 1, 1e-30, 0, 0, true, false, 0)", "createCircle: 6 is too small a density"},
        {"createCircle('o', '', 0, 0, 1, 0/0, 0, 0, true, false, 0)", "createCircle: 6 is not a finite number"},
        {"objects.world = nil createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)",
         "Tried to get value world from table, but type was NIL instead of TABLE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ObjectsFixture f;
        const std::string error = f.error(c.script);
        // The error need only contain the expected text; the full message is printed when it does
        // not.
        EXPECT_NE(std::string::npos, error.find(c.error)) << error;
        // Whatever the reason for refusal, no body, host record, drawing entry or script entry is
        // left.
        EXPECT_EQ(0, f.bodies());
        EXPECT_EQ(0, f.host->objects().size());
        EXPECT_EQ(0, f.host->zOrder().size());
        const lua::LuaTable objects = f.host->getTable("objects");
        EXPECT_TRUE(objects.isNil("world") || objects.getTable("world").isNil("o"));
    }
}

TEST(GameLuaObjects, ReusedNameReplacesTheOldObject) {
    ObjectsFixture f;
    // 'a' starts as a bird circle marked as a character before a box takes its name.
    f.run("createCircle('a', '', 0, 0, 1, 1, 0, 0, true, true, 3) setObjectParameter('a', 1, 1) "
          "createBox('a', '', 5, 5, 1, 1, 1, 0, 0, true, false, 3)");
    EXPECT_EQ(1, f.bodies());
    EXPECT_EQ(1, f.host->objects().size());
    EXPECT_EQ(b2Vec2(5, 5), f.body("a")->GetPosition());
    // The z list for 3 holds 'a' once, not once per creation.
    EXPECT_EQ(1, f.host->zOrder().get(3).size());
    // The bird and character entries of the old object go with it.
    EXPECT_FALSE(f.host->vozuv().containsKey("a"));
    EXPECT_FALSE(f.host->characters().containsKey("a"));
    f.run("kind = objects.world.a.type");
    EXPECT_TRUE(f.host->getString("kind") == "box");
}

TEST(GameLuaObjects, RemoveObjectDropsBodyRecordAndDrawingEntry) {
    ObjectsFixture f;
    // 'a' is a bird drawn at z 1 (1.5 truncated), marked as a character and then unmarked before
    // being removed.
    f.run("createCircle('a', '', 0, 0, 1, 1, 0, 0, true, true, 1.5) createBox('b', '', 0, 0, 1, 1, 1, 0, 0, true, "
          "false, 1) setObjectParameter('a', 1, 1) setObjectParameter('a', 1, 0) removeObject('a')");
    EXPECT_EQ(1, f.bodies());
    EXPECT_FALSE(f.host->objects().containsKey("a"));
    EXPECT_FALSE(f.host->vozuv().containsKey("a"));
    EXPECT_FALSE(f.host->characters().containsKey("a"));
    EXPECT_FALSE(f.drawn(1, "a"));
    EXPECT_TRUE(f.drawn(1, "b"));
    // Removal is host-side only: the script's objects.world.a is still there.
    f.run("kept = objects.world.a ~= nil");
    EXPECT_TRUE(f.host->getBoolean("kept"));
    // getBodyName maps a body back to its name, and a null body to an empty name.
    EXPECT_TRUE(f.host->getBodyName(f.body("b")) == "b");
    EXPECT_TRUE(f.host->getBodyName(nullptr) == "");
}

TEST(GameLuaObjects, ObjectParameters) {
    const struct {
        const char* call;
        // Pointer to the record flag the case reads.
        bool Record::*flag;
        bool expected;
    } flags[] = {
        {"8, 1.7", &Record::m_mirrored, true},   {"8, 1", &Record::m_mirrored, true},
        {"8, 2", &Record::m_mirrored, false},    {"8.9, 1", &Record::m_mirrored, true},
        {"8, 0.9", &Record::m_mirrored, false},  {"9, 1", &Record::m_mirrorByDirection, true},
        {"10, 1", &Record::m_upright, true},     {"11, 1", &Record::m_noBirdBumpWobble, true},
        {"12, 1", &Record::m_ignoredByMotionChecks, true}, {"13, 1", &Record::m_animatedByScript, true},
        {"14, 1", &Record::m_getsUp, true},      {"15, 1", &Record::m_passThrough, true},
        {"1, 1", &Record::m_isCharacter, true},
    };
    for (const auto& c : flags) {
        SCOPED_TRACE(c.call);
        ObjectsFixture f;
        f.run(std::string("createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0) setObjectParameter('o', 8, 1) "
                          "setObjectParameter('o', ") + c.call + ")");
        // Reads the flag named by the case through the member pointer.
        EXPECT_EQ(c.expected, f.record("o")->*c.flag);
    }

    ObjectsFixture f;
    f.run("createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
    Record* r = f.record("o");
    // Nonzero wobble fields so that marking a character can be seen to zero them.
    r->m_wobbleTime = r->m_wobbleAmplitude = r->m_wobbleStart = 0.5f;
    f.run("setObjectParameter('o', 1, 1)");
    EXPECT_TRUE(f.host->characters().containsKey("o"));
    EXPECT_EQ(0.0f, r->m_wobbleTime + r->m_wobbleAmplitude + r->m_wobbleStart);
    f.run("setObjectParameter('o', 1, 0)");
    EXPECT_FALSE(r->m_isCharacter);
    // Clearing the flag does not take the name out of the characters map.
    EXPECT_TRUE(f.host->characters().containsKey("o"));

    // Parameter 2: 0 gives a static body and 0.5 a dynamic one.
    f.run("setObjectParameter('o', 2, 0)");
    EXPECT_EQ(b2_staticBody, r->m_body->GetType());
    f.run("setObjectParameter('o', 2, 0.5)");
    EXPECT_EQ(b2_dynamicBody, r->m_body->GetType());

    f.run("setObjectParameter('o', 5, 1.5) setObjectParameter('o', 6, 0.25) setObjectParameter('o', 7, 3)");
    EXPECT_EQ(1.5f, r->m_scaleX);
    // One scale value sets both axes and both base scales.
    EXPECT_EQ(1.5f, r->m_scaleY);
    EXPECT_EQ(1.5f, r->m_baseScaleX);
    EXPECT_EQ(1.5f, r->m_baseScaleY);
    EXPECT_EQ(0.25f, r->m_wobbleStrength);
    EXPECT_EQ(3.0f, r->m_wobbleSpeed);

    // Numbers without a parameter change nothing at all.
    const std::string before(reinterpret_cast<const char*>(&r->m_radius),
                             reinterpret_cast<const char*>(&r->m_wobbleStrength + 1));
    // 0, 3, 4, 16 and -1 are numbers that stand for no parameter.
    f.run("for _, p in _G.ipairs({0, 3, 4, 16, -1}) do setObjectParameter('o', p, 1) end");
    EXPECT_EQ(before, std::string(reinterpret_cast<const char*>(&r->m_radius),
                                  reinterpret_cast<const char*>(&r->m_wobbleStrength + 1)));
}

TEST(GameLuaObjects, MaterialsByExactName) {
    const struct {
        const char* name;
        int material;
    } cases[] = {{"wood", 1},  {"rock", 2},    {"light", 3}, {"propeller", 4}, {"immovable", 5},
                 {"kezbird_wix", 6}, {"Wood", 3}, {"wood ", 3}, {"woo", 3},     {"", 3}};
    for (const auto& c : cases) {
        ObjectsFixture f;
        f.run(std::string("createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0) setMaterial('o', 'light') "
                          "setMaterial('o', '") + c.name + "')");
        EXPECT_EQ(c.material, f.record("o")->m_materialType) << c.name;
    }
}

TEST(GameLuaObjects, PositionAndRotationReachBodyRecordAndBothSnapshots) {
    ObjectsFixture f;
    f.run("createBox('o', '', 1, 2, 1, 1, 1, 0, 0, true, false, 0) setRotation('o', 0.5) setPosition('o', 7, 8)");
    Record* r = f.record("o");
    EXPECT_EQ(b2Vec2(7, 8), r->m_body->GetPosition());
    EXPECT_EQ(0.5f, r->m_body->GetAngle());
    f.run("x, y = objects.world.o.x, objects.world.o.y");
    EXPECT_EQ(7.0f, f.host->getNumber("x"));
    EXPECT_EQ(8.0f, f.host->getNumber("y"));
    // Both stored poses take the new position, not just the latest one.
    for (const GameLua::Pose& p : r->m_snapshot) {
        EXPECT_EQ(7.0f, p.x);
        EXPECT_EQ(8.0f, p.y);
    }
    EXPECT_EQ(7.0f, r->m_x);
    EXPECT_EQ(8.0f, r->m_y);

    const struct {
        float angle;
        float wrapped;
    } turns[] = {
        {-lang::Math::PI / 2, -lang::Math::PI / 2 + 2 * lang::Math::PI},
        {7.0f, std::fmod(7.0f, 2 * lang::Math::PI)},
        {0.0f, 0.0f},
        {-7.0f, std::fmod(-7.0f, 2 * lang::Math::PI) + 2 * lang::Math::PI},
    };
    for (const auto& t : turns) {
        SCOPED_TRACE(t.angle);
        f.host->setRotation("o", t.angle);
        // FLOAT_EQ for the body, which keeps its own float angle; the record, both snapshots, the
        // script field and getAngle must match the wrapped value exactly.
        EXPECT_FLOAT_EQ(t.wrapped, r->m_body->GetAngle());
        EXPECT_EQ(t.wrapped, r->m_angle);
        EXPECT_EQ(t.wrapped, r->m_snapshot[0].angle);
        EXPECT_EQ(t.wrapped, r->m_snapshot[1].angle);
        f.run("angle = objects.world.o.angle");
        EXPECT_EQ(t.wrapped, f.host->getNumber("angle"));
        // Rotating leaves the position where setPosition put it.
        EXPECT_EQ(b2Vec2(7, 8), r->m_body->GetPosition());
        EXPECT_EQ(t.wrapped, f.host->getAngle("o"));
    }
}

TEST(GameLuaObjects, VelocitiesForcesAndSleepAsBox2DDoesThem) {
    ObjectsFixture f;
    // 's' is static (density 0); 'd' is 2 × 1 with density 1, so its mass is 2.
    f.run("createBox('s', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0) createBox('d', '', 5, 0, 2, 1, 1, 0, 0, true, "
          "false, 0) "
          "setVelocity('s', 3, 4) setAngularVelocity('s', 2) setVelocity('d', 3, 4) setAngularVelocity('d', 2) "
          "vs, ws, vd, wd = getVelocity('s'), getAngularVelocity('s'), getVelocity('d'), getAngularVelocity('d')");
    // The static body ignores the velocities set on it.
    EXPECT_EQ(0.0f, f.host->getNumber("vs"));
    EXPECT_EQ(0.0f, f.host->getNumber("ws"));
    // getVelocity gives the speed: (3, 4) has length 5.
    EXPECT_EQ(5.0f, f.host->getNumber("vd"));
    EXPECT_EQ(2.0f, f.host->getNumber("wd"));

    f.run("setSleeping('d', true)");
    // Putting a body to sleep zeroes both velocities, as Box2D does when a body is made not awake.
    EXPECT_FALSE(f.body("d")->IsAwake());
    EXPECT_EQ(0.0f, f.host->getVelocity("d"));
    EXPECT_EQ(0.0f, f.host->getAngularVelocity("d"));

    // An impulse wakes the body; off the centre it also turns it.
    f.run("applyImpulse('d', 4, 0, 5, 1) applyImpulse('s', 4, 0, 0, 1)");
    EXPECT_TRUE(f.body("d")->IsAwake());
    EXPECT_FLOAT_EQ(2.0f, f.body("d")->GetLinearVelocity().x);
    EXPECT_FLOAT_EQ(-4.0f / f.body("d")->GetInertia(), f.body("d")->GetAngularVelocity());
    EXPECT_EQ(0.0f, f.host->getVelocity("s"));

    // A force acts over the next step, added to gravity.
    f.run("setVelocity('d', 0, 0) setAngularVelocity('d', 0) setSleeping('d', true) applyForce('d', 0, -60, 5, 0)");
    EXPECT_TRUE(f.body("d")->IsAwake());
    f.host->world()->Step(0.1f, 10, 10);
    // 60 / 2 gives -30 per second squared against the world's +20 in y; over a 0.1 second step
    // that is (20 − 30) × 0.1 = −1.
    EXPECT_NEAR((20.0f - 30.0f) * 0.1f, f.body("d")->GetLinearVelocity().y, 1e-5f);
}

// A tower put to sleep where it stands, as levels start: taking its bottom block away drops the rest.
TEST(GameLuaObjects, RemovedSupportWakesWhatRestedOnIt) {
    ObjectsFixture f;
    // The ground's top is at 5 − 1 = 4; b1 rests on it from 3 to 4, b2 on b1 and b3 on b2, each
    // put to sleep as placed.
    f.run("createBox('ground', '', 0, 5, 20, 2, 0, 0.9, 0, true, false, 0) "
          "for i, y in _G.ipairs({3.5, 2.5, 1.5}) do "
          "createBox('b' .. i, '', 0, y, 1, 1, 1, 0.7, 0, true, false, 0) setSleeping('b' .. i, true) end");
    for (int i = 0; i < 10; ++i)
        f.host->world()->Step(1.0f / 30.0f, 10, 10);
    // Ten steps leave the sleeping stack asleep and in place.
    EXPECT_FALSE(f.body("b2")->IsAwake());
    EXPECT_FLOAT_EQ(2.5f, f.body("b2")->GetPosition().y);

    f.run("removeObject('b1')");
    for (int i = 0; i < 30; ++i)
        f.host->world()->Step(1.0f / 30.0f, 10, 10);
    // Down by about a block's height (the shapes' skins keep them a little apart).
    EXPECT_LT(3.25f, f.body("b2")->GetPosition().y);
    EXPECT_LT(2.1f, f.body("b3")->GetPosition().y);
}

TEST(GameLuaObjects, UnknownNamesWriteTheBodyLineAndDoNothing) {
    const char* calls[] = {
        "setMaterial('nobody', 'wood')",        "setObjectParameter('nobody', 8, 1)",
        "setCollisionEnabled('nobody', false)", "setPosition('nobody', 1, 1)",
        "setRotation('nobody', 1)",             "setVelocity('nobody', 1, 1)",
        "setAngularVelocity('nobody', 1)",      "applyForce('nobody', 1, 1, 0, 0)",
        "applyImpulse('nobody', 1, 1, 0, 0)",   "setSleeping('nobody', true)",
        "removeObject('nobody')",               "result = getVelocity('nobody')",
        "result = getAngularVelocity('nobody')", "result = getAngle('nobody')",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        ObjectsFixture f;
        // One real object and result set to 0, so a call that touched the wrong object or set a
        // value would show.
        f.run("result = 0 createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
        f.run(call);
        // Exactly one debug line per call, with no trailing newline, whatever the call.
        EXPECT_EQ((std::vector<std::string>{"Body name : nobody"}), f.debug.lines());
        // A getter for an unknown name leaves result reading 0.
        EXPECT_EQ(0.0f, f.host->getNumber("result"));
        // The real object survives, even through removeObject.
        EXPECT_EQ(1, f.bodies());
    }
}

TEST(GameLuaObjects, CollisionFlagDropsContactsAndIsRecorded) {
    ObjectsFixture f;
    // The ground spans y 0.5 to 1.5 and 'o' spans -0.1 to 0.9, so they overlap and a single step
    // makes a contact.
    f.run("createBox('g', '', 0, 1, 10, 1, 0, 0, 0, true, false, 0) createBox('o', '', 0, 0.4, 1, 1, 1, 0, 0, true, "
          "false, 0)");
    f.host->world()->Step(1.0f / 30, 10, 10);
    ASSERT_NE(nullptr, f.body("o")->GetContactList());
    f.run("setCollisionEnabled('o', false)");
    // Turning collisions off drops the existing contacts at once while the body stays enabled.
    EXPECT_EQ(nullptr, f.body("o")->GetContactList());
    EXPECT_TRUE(f.body("o")->IsEnabled());
    EXPECT_FALSE(f.record("o")->m_collisionEnabled);
    f.run("setCollisionEnabled('o', true)");
    EXPECT_TRUE(f.record("o")->m_collisionEnabled);
}

TEST(GameLuaObjects, SpritesResolveByKindAndOutliveTheirSheet) {
    ObjectsFixture f;
    restest::DataFolder data;
    // A sheet with one sprite named leaf and a compo set named tree built from leaf.
    data.write("sheet.zo3d", restest::sheetFile("sheet.png", {{"leaf", 0, 0, 8, 8, 4, 4}}));
    data.write("compo.zo3d", restest::compoFile({{"tree", {{"leaf", 0, 0}}}}));
    f.context.defaults().texture = false;
    f.context.defaults().fixedWidth = 256;
    f.context.defaults().fixedHeight = 256;
    f.resources->setPath(data.folder.path().c_str());
    f.resources->createSpriteSheet("sheet.zo3d", false);
    f.resources->createCompoSpriteSet("compo.zo3d", false);
    // b and p name a sheet sprite, c a compo sprite, q a name found nowhere, and e names no
    // sprite.
    f.run(std::string(TRIANGLE) +
          "createBox('b', 'leaf', 0, 0, 1, 1, 1, 0, 0, true, false, 0) "
          "createCircle('c', 'tree', 0, 0, 1, 1, 0, 0, true, false, 0) "
          "createPolygon('p', 'leaf', 0, 0, 1, 1, 1, 0, 0, true, false, 0) "
          "createPolygon('q', 'bark', 0, 0, 1, 1, 1, 0, 0, true, false, 0) "
          "createBox('e', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
    EXPECT_NE(nullptr, f.record("b")->m_sprite.ptr());
    EXPECT_FALSE(f.record("b")->m_isCompoSprite);
    EXPECT_TRUE(f.record("c")->m_isCompoSprite);
    EXPECT_NE(nullptr, f.record("c")->m_compoSprite.ptr());
    EXPECT_EQ(nullptr, f.record("c")->m_sprite.ptr());
    // Objects naming the same sprite share one sprite object.
    EXPECT_EQ(f.record("b")->m_sprite.ptr(), f.record("p")->m_sprite.ptr());
    EXPECT_EQ(nullptr, f.record("q")->m_sprite.ptr());
    EXPECT_EQ(nullptr, f.record("e")->m_sprite.ptr());
    // Only the unknown name writes a line; an empty name gives no sprite and no line.
    EXPECT_EQ((std::vector<std::string>{"Sprite not found: bark\n"}), f.debug.lines());

    // The scripts release both files: the objects still draw their pictures.
    f.resources->releaseCompoSpriteSet("compo.zo3d");
    f.resources->releaseSpriteSheet("sheet.zo3d");
    // The sheet is really gone from the resources, so the draws below rely on what the records
    // hold.
    EXPECT_EQ(nullptr, f.resources->findSpriteSheet("leaf"));
    const int before = f.context.draws();
    f.record("b")->m_sprite->draw(&f.context, 10, 10, game::Anchor());
    f.record("c")->m_compoSprite->draw(&f.context, 10, 10, game::Anchor());
    // Both objects still draw, one draw each.
    EXPECT_EQ(before + 2, f.context.draws());
}

} // namespace

namespace {

/** Calls one host function from inside the world step and keeps what it raised. */
struct ContactProbe : b2ContactListener {
    // Runs inside Box2D's Step, while the world is locked.
    std::function<void()> call;
    std::string error;
    void BeginContact(b2Contact*) override {
        // Only the first contact runs the call; later contacts in the same step leave the recorded
        // result alone.
        if (!error.empty())
            return;
        try {
            call();
            // Marker text so that a call which returns instead of throwing fails the comparison
            // with a clear message.
            error = "<nothing thrown>";
        } catch (const lua::LuaException& e) {
            error = e.getMessage().format().c_str();
        }
    }
};

// The host methods are called directly from C++ so that each runs inside the world step.
TEST(GameLuaObjects, BodiesAreNotChangedInsideTheStep) {
    const struct {
        const char* function;
        std::function<void(GameLua&)> call;
    } cases[] = {
        {"createBox", [](GameLua& h) { h.createBoxLua("n", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0); }},
        {"createCircle", [](GameLua& h) { h.createCircleLua("n", "", 0, 0, 1, 1, 0, 0, true, false, 0); }},
        {"createPolygon", [](GameLua& h) { h.createPolygonLua("n", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0); }},
        {"removeObject", [](GameLua& h) { h.removeObject("o"); }},
        {"setPosition", [](GameLua& h) { h.setPosition("o", 1, 1); }},
        {"setRotation", [](GameLua& h) { h.setRotation("o", 1); }},
        {"setObjectParameter", [](GameLua& h) { h.setObjectParameter("o", 2, 0); }},
        {"setCollisionEnabled", [](GameLua& h) { h.setCollisionEnabled("o", false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        ObjectsFixture f;
        // Same overlap as in CollisionFlagDropsContactsAndIsRecorded, so the first step calls
        // BeginContact.
        f.run("createBox('g', '', 0, 1, 10, 1, 0, 0, 0, true, false, 0) "
              "createBox('o', '', 0, 0.4, 1, 1, 1, 0, 0, true, false, 0)");
        ContactProbe probe;
        probe.call = [&] { c.call(*f.host); };
        // The probe becomes the world's contact listener for the step below.
        f.host->world()->SetContactListener(&probe);
        f.host->world()->Step(1.0f / 30, 10, 10);
        // Each host call is refused by name with the same suffix rather than changing the world.
        EXPECT_EQ(std::string(c.function) + ": not allowed inside a collision callback", probe.error);
        // Nothing was made or removed, and setObjectParameter(2, 0) did not make 'o' static.
        EXPECT_EQ(2, f.bodies());
        EXPECT_EQ(b2_dynamicBody, f.body("o")->GetType());
    }
}

} // namespace
