// The scripts' questions to the world: objects along a segment or in a box, and points between frames.
#include "support/PhysicsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

/** Static "ground" along y = 5, a static "post" at (-3, 0), dynamic "a" at (0, 0) and "b" at (3, 0); 1 x 1 boxes. */
struct QueryFixture : PhysicsFixture {
    QueryFixture() {
        run("createBox('ground', '', 0, 5, 20, 1, 0, 0.5, 0, true, false, 1) "
            "createBox('post', '', -3, 0, 1, 1, 0, 0.5, 0, true, false, 1) "
            "createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) "
            "createBox('b', '', 3, 0, 1, 1, 1, 0.5, 0, true, false, 1)");
    }

    /** The names the query expression returns, in order. */
    Names names(const std::string& query) {
        run("local found = " + query + " result = _G.table.concat(found, ',') count = #found");
        Names out;
        const std::string text = host->getString("result").c_str();
        for (size_t start = 0, n = static_cast<size_t>(host->getNumber("count")); out.size() < n;) {
            const size_t end = text.find(',', start);
            out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            start = end + 1;
        }
        return out;
    }
};

/** Every fixture Box2D reports along the segment, as the script function should list them. */
class AllAlong : public b2RayCastCallback {
public:
    std::vector<const b2Body*> bodies;
    float ReportFixture(b2Fixture* fixture, const b2Vec2&, const b2Vec2&, float) override {
        bodies.push_back(fixture->GetBody());
        return 1.0f;
    }
};

TEST(GameLuaQueries, RayListsMovingObjectsAlongTheWholeSegment) {
    const struct {
        const char* table;
        Names expected;
    } cases[] = {
        {"{x1 = -10, y1 = 5, x2 = 10, y2 = 5}", {}},
        {"{x1 = 0, y1 = -5, x2 = 0, y2 = 10}", {"a"}},
        {"{x1 = -10, y1 = 0, x2 = 1, y2 = 0}", {"a"}},
        // Absent or non-numeric keys count as 0; numeric strings count.
        {"{x1 = '-2', y1 = 'x', x2 = 2}", {"a"}},
        {"{x1 = 2, y1 = 0}", {"a"}},
        // A ray that starts inside an object does not report it.
        {"{x1 = 0.2, y1 = 0, x2 = -0.2, y2 = 0}", {}},
        // No ray at all: equal or non-finite ends.
        {"{x1 = 0, y1 = 0, x2 = 0, y2 = 0}", {}},
        {"{x1 = 0 / 0, y1 = 0, x2 = 3, y2 = 0}", {}},
        {"{x1 = -1 / 0, y1 = 0, x2 = 3, y2 = 0}", {}},
        {"{x1 = -10, y1 = 0, x2 = 1 / 0, y2 = 0}", {}},
    };
    // Queries change nothing: one world answers every row.
    QueryFixture f;
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, f.names(std::string("getRayCastedObjects(1, 2, ") + c.table + ")")) << c.table;
}

TEST(GameLuaQueries, RayKeepsBox2DsOrderAndNamesUnrecordedBodies) {
    QueryFixture f;
    f.run("for i = 1, 6 do createBox('n' .. i, '', 5 + i * 1.5, 0, 1, 1, 1, 0.5, 0, true, false, 1) end");
    // A body made behind the host's back has no record: it is named "".
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(-6, 0);
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    f.host->world()->CreateBody(&def)->CreateFixture(&shape, 1);
    AllAlong peer;
    f.host->world()->RayCast(&peer, b2Vec2(-10, 0.1f), b2Vec2(20, 0.1f));
    Names expected;
    for (const b2Body* body : peer.bodies) {
        if (body->GetType() != b2_staticBody)
            expected.push_back(f.host->getBodyName(body).c_str());
    }
    ASSERT_EQ(9u, expected.size());
    EXPECT_EQ(expected, f.names("getRayCastedObjects({x1 = -10, y1 = 0.1, x2 = 20, y2 = 0.1})"));
    EXPECT_NE(expected.end(), std::find(expected.begin(), expected.end(), ""));
}

TEST(GameLuaQueries, BoxListsEveryBodyOverlappingIt) {
    const struct {
        const char* table;
        Names expected;
    } cases[] = {
        // The 2 x 2 box about the origin holds a; b and the post are 2.5 away.
        {"{x = 0, y = 0, left = -1, right = 1, down = -1, up = 1}", {"a"}},
        {"{x = 0, y = 4, left = -1, right = 1, down = -1, up = 1}", {"ground"}},
        {"{x = -3, y = 0, left = -1, right = 1, down = -1, up = 1}", {"post"}},
        // A box of no size at a point; absent keys count as 0.
        {"{x = 3, y = 0}", {"b"}},
        {"{}", {"a"}},
        {"{x = '3', y = 'x', left = -0.1, right = 0.1}", {"b"}},
        {"{x = 10, y = -10, left = -1, right = 1, down = -1, up = 1}", {}},
    };
    QueryFixture f;
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, f.names(std::string("getIntersectingObjects(") + c.table + ")")) << c.table;
    Names all = f.names("getIntersectingObjects({x = 0, y = 0, left = -4, right = 4, down = -1, up = 6})");
    std::sort(all.begin(), all.end());
    EXPECT_EQ((Names{"a", "b", "ground", "post"}), all);
}

TEST(GameLuaQueries, PointsConvertBetweenObjectAndWorld) {
    QueryFixture f;
    f.run("setRotation('b', _G.math.pi / 2) "
          "wx, wy = getWorldPoint('b', 1, 0) lx, ly = getLocalPoint('b', wx, wy) "
          "ox, oy = getWorldPoint('a', 0, 0) zx, zy = getLocalPoint('b', 3, 0) "
          "rx, ry = getLocalPoint('b', getWorldPoint('b', 0.25, -2))");
    const struct {
        const char* name;
        float value;
    } cases[] = {{"wx", 3}, {"wy", 1}, {"lx", 1}, {"ly", 0}, {"ox", 0}, {"oy", 0},
                 {"zx", 0}, {"zy", 0}, {"rx", 0.25f}, {"ry", -2}};
    for (const auto& c : cases)
        EXPECT_NEAR(c.value, f.host->getNumber(c.name), 1e-6) << c.name;
}

TEST(GameLuaQueries, PointFunctionsCheckTheirArguments) {
    {
        QueryFixture f;
        f.run("n = _G.select('#', getWorldPoint('nobody', 1, 2)) m = _G.select('#', getLocalPoint('nobody', 1, 2))");
        EXPECT_EQ(0.0f, f.host->getNumber("n"));
        EXPECT_EQ(0.0f, f.host->getNumber("m"));
        EXPECT_EQ("Body name : nobody", f.debug.lines().back());
    }
    const char* refused[] = {
        "getWorldPoint(1, 2, 3)", "getWorldPoint('a', '1', 2)", "getLocalPoint('a', 1)",
        "getLocalPoint()",        "getRayCastedObjects(1)",     "getIntersectingObjects()",
    };
    for (const char* script : refused) {
        QueryFixture g;
        EXPECT_NE(std::string::npos, g.error(script).find("Excepted type")) << script;
    }
}

} // namespace
