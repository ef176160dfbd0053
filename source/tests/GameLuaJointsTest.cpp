// Joints made, changed, driven and destroyed by script, and the records the frame keeps current.
#include "support/PhysicsFixture.h"
#include "support/RawBox2D.h"

#include <Box2DAdapter.h>
#include <lang/Math.h>
#include <lua/LuaException.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Expected by the revolute default case, where an absent upperLimit becomes PI, and by the
// back-and-forth swing, whose period is compared with PI.
const float PI = lang::Math::PI;

/** Two dynamic boxes "a" at (0, 0) and "b" at (3, 0), apart, each 1 x 1. */
struct JointsFixture : PhysicsFixture {
    // Every case builds its own JointsFixture, so joints, records and Lua globals left by one case
    // never reach the next.
    JointsFixture() { run("createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) "
                          "createBox('b', '', 3, 0, 1, 1, 1, 0.5, 0, true, false, 1)"); }

    // Indexes the host's physical joint entries, which are kept in creation order. Type 5 links
    // never get an entry, so i counts only joints that exist in the Box2D world. After
    // destroyJoint, the later entries move down one place.
    b2Joint* joint(int i) { return host->joints()[i].m_joint; }
    /** "key=type" of every field of objects.joints[name], sorted. */
    std::string keys(const char* name) {
        // Collects "key=type" for each field of the record into a Lua list. It sorts the list with
        // table.sort and joins it into the global keyList, which is then read back. Sorting is
        // needed because Lua's pairs visits keys in no fixed order. The name is spliced into a
        // quoted Lua literal, so it must not contain a quote.
        run(std::string("local t = {} for k, v in _G.pairs(objects.joints['") + name +
            "']) do t[#t + 1] = k .. '=' .. _G.type(v) end _G.table.sort(t) keyList = _G.table.concat(t, ' ')");
        // The host's string is copied through c_str into a std::string, so EXPECT_EQ compares text
        // and not pointers.
        return host->getString("keyList").c_str();
    }
    /** The words of the text sorted as keys() sorts them. */
    std::string sorted(const std::string& text) {
        // Splits the text on runs of non-space with %S+ and sorts it with the same table.sort as
        // keys(). Expected key lists can then be written in any order and still compare equal. The
        // text is spliced inside single quotes, just as in keys().
        run("local t = {} for w in _G.string.gmatch('" + text + "', '%S+') do t[#t + 1] = w end "
            "_G.table.sort(t) wordList = _G.table.concat(t, ' ')");
        return host->getString("wordList").c_str();
    }
};

// Revolute (type 3) and prismatic (type 4) joints share every record field but differ in defaults.
// Revolute starts with motor and limit off and an upper limit of PI. Prismatic starts with both
// on, back-and-forth on and an upper limit of 5. A value of the wrong type falls back to the
// default. The string '2' is read as the number 2, while 'x' falls back to PI.
TEST(GameLuaJoints, DefaultsOfRevoluteAndPrismaticDiffer) {
    const struct {
        const char* table;
        bool motor;
        bool limit;
        bool backAndForth;
        float upper;
    } cases[] = {
        {"{type = 3, name = 'j', end1 = 'a', end2 = 'b'}", false, false, false, PI},
        {"{type = 4, name = 'j', end1 = 'a', end2 = 'b', worldAxisX = 1}", true, true, true, 5},
        // Values of another type count as absent.
        {"{type = 3, name = 'j', end1 = 'a', end2 = 'b', motor = 1, limit = 'yes', upperLimit = 'x'}", false, false,
         false, PI},
        {"{type = 4, name = 'j', end1 = 'a', end2 = 'b', motor = 0, backAndForth = 'no'}", true, true, true, 5},
        {"{type = 3, name = 'j', end1 = 'a', end2 = 'b', motor = true, limit = true, upperLimit = '2'}", true, true,
         false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        JointsFixture f;
        f.run(std::string("createJoint(") + c.table + ")");
        // Stops the case at once if nothing was made, since joint(0) below would index past the
        // end.
        ASSERT_EQ(1, f.host->joints().size());
        lua::LuaTable r = f.jointRecord("j");
        EXPECT_EQ(c.motor, r.getBoolean("motor"));
        EXPECT_EQ(c.limit, r.getBoolean("limit"));
        EXPECT_EQ(c.backAndForth, r.getBoolean("backAndForth"));
        EXPECT_FLOAT_EQ(c.upper, r.getNumber("upperLimit"));
        EXPECT_EQ(0.0f, r.getNumber("lowerLimit"));
        EXPECT_EQ(0.0f, r.getNumber("motorSpeed"));
        // The same 10000 default is stored under maxTorque for both types. On the prismatic joint
        // it becomes the maximum motor force.
        EXPECT_EQ(10000.0f, r.getNumber("maxTorque"));
        b2Joint* j = f.joint(0);
        // Casts to the Box2D class that matches the joint's actual type, because the motor and
        // limit getters are not on b2Joint.
        if (j->GetType() == e_revoluteJoint) {
            auto* rev = static_cast<b2RevoluteJoint*>(j);
            EXPECT_EQ(c.motor, rev->IsMotorEnabled());
            EXPECT_EQ(c.limit, rev->IsLimitEnabled());
            EXPECT_FLOAT_EQ(c.upper, rev->GetUpperLimit());
            EXPECT_EQ(10000.0f, rev->GetMaxMotorTorque());
        } else {
            auto* pri = static_cast<b2PrismaticJoint*>(j);
            EXPECT_EQ(c.motor, pri->IsMotorEnabled());
            EXPECT_EQ(c.limit, pri->IsLimitEnabled());
            EXPECT_FLOAT_EQ(c.upper, pri->GetUpperLimit());
            EXPECT_EQ(10000.0f, pri->GetMaxMotorForce());
        }
    }
}

// Each record gets name, end1, end2, coordType and type. Further keys depend on the type. Only
// type 1 stores collideConnected as a number. Types 3 and 4 add motor and limit fields, and type 4
// adds the world axis. Type 5 is a record-only link with destroyTimer. Any other type, including
// 3.5 or none, gets only the shared part and creates nothing.
TEST(GameLuaJoints, RecordsHoldTheirTypesKeys) {
    const std::string common = "coordType=number end1=string end2=string name=string ";
    const struct {
        const char* table;
        std::string keys;
        int physical;
        int links;
    } cases[] = {
        {"type = 1", "collideConnected=number " + common + "dampingRatio=number frequency=number type=number "
                     "x1=number x2=number y1=number y2=number", 1, 0},
        {"type = 2", "collideConnected=boolean " + common + "type=number x1=number x2=number y1=number y2=number", 1,
         0},
        {"type = 3", "backAndForth=boolean collideConnected=boolean " + common +
                         "limit=boolean lowerLimit=number maxTorque=number motor=boolean motorSpeed=number "
                         "type=number upperLimit=number x1=number x2=number y1=number y2=number",
         1, 0},
        {"type = 4, worldAxisY = 1", "backAndForth=boolean collideConnected=boolean " + common +
                                         "limit=boolean lowerLimit=number maxTorque=number motor=boolean "
                                         "motorSpeed=number type=number upperLimit=number worldAxisX=number "
                                         "worldAxisY=number x1=number x2=number y1=number y2=number",
         1, 0},
        {"type = 5", common + "destroyTimer=number type=number x1=number x2=number y1=number y2=number", 0, 1},
        // Other types make only the first part of the record.
        {"type = 7", common + "type=number", 0, 0},
        {"type = 3.5", common + "type=number", 0, 0},
        {"", common + "type=number", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        JointsFixture f;
        // The empty case leaves a trailing comma after end2, which a Lua table constructor
        // accepts.
        f.run(std::string("createJoint({name = 'j', end1 = 'a', end2 = 'b', ") + c.table + "})");
        EXPECT_EQ(f.sorted(c.keys), f.keys("j"));
        // The physical count is checked both on the host's list and on the Box2D world, so an
        // entry without a world joint, or the reverse, would show up.
        EXPECT_EQ(c.physical, f.host->joints().size());
        EXPECT_EQ(c.physical, f.host->world()->GetJointCount());
        // Only type 5 adds to jointRecords; types 1 to 4 go to joints().
        EXPECT_EQ(c.links, f.host->jointRecords().size());
    }
}

// coordType is rounded to the nearest integer and picks how a distance joint places its anchors.
// Examples: 0.49 gives 0, 1.4 gives 1, 1.6 and '2' give 2, and -0.6 gives -1. The rounded value is
// what both the host entry and the record keep.
TEST(GameLuaJoints, CoordTypeRoundsAndChoosesDistanceAnchors) {
    const struct {
        const char* coordType;
        int stored;
        b2Vec2 anchorA;
        b2Vec2 anchorB;
        float length;
        float x1, y1, x2, y2;
    } cases[] = {
        // Origins; the record gets the world positions.
        {"nil", 0, {0, 0}, {3, 0}, 3, 0, 0, 3, 0},
        {"0.49", 0, {0, 0}, {3, 0}, 3, 0, 0, 3, 0},
        // Local anchors, kept as given; the length between their world points.
        {"1.6", 2, {0.5, 0}, {2.5, 0.5}, std::sqrt(4.0f + 0.25f), 0.5, 0, -0.5, 0.5},
        {"'2'", 2, {0.5, 0}, {2.5, 0.5}, std::sqrt(4.0f + 0.25f), 0.5, 0, -0.5, 0.5},
        // World points from the call's 6th to 9th arguments, kept as offsets from the bodies.
        {"1.4", 1, {0, 1}, {4, -1}, std::sqrt(16.0f + 4.0f), 0, 1, 1, -1},
        // Other conventions: origins and Box2D's default length.
        {"3", 3, {0, 0}, {3, 0}, 1, 0.5, 0, -0.5, 0.5},
        {"-0.6", -1, {0, 0}, {3, 0}, 1, 0.5, 0, -0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coordType);
        JointsFixture f;
        // The nine numbers before the table are positional arguments. The 6th to 9th are (0, 1)
        // and (4, -1), the world points that coordType 1 uses. The table's x1 to y2 are the local
        // points that coordType 2 uses.
        f.run(std::string("createJoint(0, 0, 0, 0, 0, 0, 1, 4, -1, {type = 1, name = 'd', end1 = 'a', end2 = 'b', "
                          "x1 = 0.5, y1 = 0, x2 = -0.5, y2 = 0.5, frequency = 0, coordType = ") +
              c.coordType + "})");
        ASSERT_EQ(1, f.host->joints().size());
        // m_coordType holds the rounded integer, not the number the script passed.
        EXPECT_EQ(c.stored, f.host->joints()[0].m_coordType);
        lua::LuaTable r = f.jointRecord("d");
        EXPECT_EQ(static_cast<float>(c.stored), r.getNumber("coordType"));
        auto* d = static_cast<b2DistanceJoint*>(f.joint(0));
        EXPECT_NEAR(c.anchorA.x, d->GetAnchorA().x, 1e-6);
        EXPECT_NEAR(c.anchorA.y, d->GetAnchorA().y, 1e-6);
        EXPECT_NEAR(c.anchorB.x, d->GetAnchorB().x, 1e-6);
        EXPECT_NEAR(c.anchorB.y, d->GetAnchorB().y, 1e-6);
        // Traced examples. For coordType 2, a's local (0.5, 0) is world (0.5, 0), and b's local
        // (-0.5, 0.5) at (3, 0) is world (2.5, 0.5), giving a length of sqrt(2² + 0.5²). For
        // coordType 1, the points (0, 1) and (4, -1) give sqrt(4² + 2²). For coordType 1, the
        // record holds those points minus the body positions: (0, 1) and (1, -1).
        EXPECT_NEAR(c.length, d->GetLength(), 1e-5);
        EXPECT_EQ(c.x1, r.getNumber("x1"));
        EXPECT_EQ(c.y1, r.getNumber("y1"));
        EXPECT_EQ(c.x2, r.getNumber("x2"));
        EXPECT_EQ(c.y2, r.getNumber("y2"));
        // Both are stored as numbers, and frequency 0 is kept rather than replaced by a default.
        EXPECT_EQ(0.0f, r.getNumber("frequency"));
        EXPECT_EQ(0.0f, r.getNumber("collideConnected"));
    }
    JointsFixture f;
    // A non-number among the positional world points raises an error when coordType 1 needs them,
    // and no joint is left behind.
    EXPECT_NE("", f.error("createJoint(0, 0, 0, 0, 0, 0, 'x', 4, -1, {type = 1, name = 'd', end1 = 'a', end2 = 'b', "
                          "coordType = 1})"));
    EXPECT_EQ(0, f.host->joints().size());
}

TEST(GameLuaJoints, WeldRevoluteAndPrismaticAnchorsFollowTheirEnds) {
    JointsFixture f;
    // Rotating b by a quarter turn makes its local points differ from world points, which is what
    // the weld midpoint depends on.
    f.run("setRotation('b', _G.math.pi / 2) "
          "createJoint({type = 2, name = 'w', end1 = 'a', end2 = 'b', x1 = 1, y1 = 0, x2 = 0, y2 = 1}) "
          "createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b', x1 = 1, y1 = 0.5}) "
          "createJoint({type = 4, name = 'p', end1 = 'a', end2 = 'b', x1 = 1, y1 = 0.5, worldAxisX = 0, "
          "worldAxisY = 2})");
    // b's local (0, 1) lies at (3 - 1, 0) in the world: the weld sits halfway to (1, 0).
    EXPECT_NEAR(1.5f, f.joint(0)->GetAnchorA().x, 1e-6);
    // The revolute and prismatic joints take the x1, y1 point. Since a sits at the origin
    // unturned, its local (1, 0.5) and the world point coincide, and b's rotation does not move
    // them.
    EXPECT_NEAR(0.0f, f.joint(0)->GetAnchorA().y, 1e-6);
    for (int i : {1, 2}) {
        EXPECT_NEAR(1.0f, f.joint(i)->GetAnchorA().x, 1e-6);
        EXPECT_NEAR(0.5f, f.joint(i)->GetAnchorA().y, 1e-6);
    }
    // Box2D keeps the axis unit length in a's frame.
    const b2Vec2 axis = static_cast<b2PrismaticJoint*>(f.joint(2))->GetLocalAxisA();
    EXPECT_NEAR(0.0f, axis.x, 1e-6);
    EXPECT_NEAR(1.0f, axis.y, 1e-6);
}

// After frames, the record's x1 to y2 are overwritten with the joint's current world anchors. This
// happens only for distance, revolute and prismatic joints with coordType 0. Welds, and any joint
// with coordType 2, keep the values the script gave.
TEST(GameLuaJoints, FramesRewriteOnlyWorldAnchoredRecords) {
    const struct {
        int type;
        int coordType;
        bool rewritten;
    } cases[] = {
        {1, 0, true}, {1, 2, false}, {2, 0, false}, {2, 2, false},
        {3, 0, true}, {3, 2, false}, {4, 0, true},  {4, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.coordType));
        JointsFixture f;
        f.run("createBox('base', '', 3, -2, 1, 1, 0, 0.5, 0, true, false, 1) "
              "createJoint({name = 'j', end1 = 'a', end2 = 'base', x1 = 0.25, y1 = 0.25, x2 = 0.5, y2 = -0.5, "
              "worldAxisY = 1, frequency = 2, type = " +
              std::to_string(c.type) + ", coordType = " + std::to_string(c.coordType) + "})");
        // A snapshot is taken before stepping. It is read back as a Lua array, hence the i + 1
        // below.
        f.run("before = {objects.joints.j.x1, objects.joints.j.y1, objects.joints.j.x2, objects.joints.j.y2}");
        f.frames(10);
        const b2Joint* j = f.host->joints()[0].m_joint;
        lua::LuaTable r = f.jointRecord("j");
        const lua::LuaTable before = f.host->getTable("before");
        const float expected[] = {j->GetAnchorA().x, j->GetAnchorA().y, j->GetAnchorB().x, j->GetAnchorB().y};
        const char* keys[] = {"x1", "y1", "x2", "y2"};
        bool differs = false;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c.rewritten ? expected[i] : before.getNumber(i + 1), r.getNumber(keys[i])) << keys[i];
            // Tracks whether any current anchor differs from the snapshot, so a kept record cannot
            // pass by coinciding with the anchors.
            differs = differs || expected[i] != before.getNumber(i + 1);
        }
        // The anchors are elsewhere, so a rewrite would show.
        EXPECT_TRUE(differs);
    }
}

// A frame looks up the record of each physical joint. Removing one from objects.joints makes the
// frame throw rather than skip it.
TEST(GameLuaJoints, FrameNeedsEveryJointsRecord) {
    JointsFixture f;
    f.run("createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b'}) objects.joints.r = nil");
    EXPECT_THROW(f.frames(1), lua::LuaException);
}

// A distance joint marks both its ends as ignored by motion checks. It does not do this if either
// end was made with the flag the cases call bird. The type 5 link made with it cannot mark them by
// itself, as the last part shows.
TEST(GameLuaJoints, JointedBlocksLeaveMotionChecksButBirdsStay) {
    const struct {
        bool birdA;
        bool birdB;
        bool ignored;
    } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.birdA) + std::to_string(c.birdB));
        PhysicsFixture f;
        f.run(std::string("createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, ") + (c.birdA ? "true" : "false") +
              ", 1) createBox('b', '', 3, 0, 1, 1, 1, 0.5, 0, true, " + (c.birdB ? "true" : "false") +
              ", 1) createJoint({type = 1, name = 'j', end1 = 'a', end2 = 'b'}) "
              "createJoint({type = 5, name = 'l', end1 = 'a', end2 = 'b'})");
        EXPECT_EQ(c.ignored, f.object("a")->m_ignoredByMotionChecks);
        EXPECT_EQ(c.ignored, f.object("b")->m_ignoredByMotionChecks);
    }
    PhysicsFixture f;
    f.run("createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) "
          "createBox('b', '', 3, 0, 1, 1, 1, 0.5, 0, true, false, 1) "
          "createJoint({type = 5, name = 'l', end1 = 'a', end2 = 'b'})");
    EXPECT_FALSE(f.object("a")->m_ignoredByMotionChecks);
}

// Types 1 to 4 are refused when an end names no object or both ends are the same object. In that
// case there is no host entry, no world joint and no record, only a line in the debug log.
TEST(GameLuaJoints, PhysicalJointsNeedTwoExistingEnds) {
    const char* cases[] = {
        "end1 = 'a', end2 = 'nobody'",
        "end1 = 'nobody', end2 = 'b'",
        "end1 = 'a', end2 = 'a'",
    };
    for (int type = 1; type <= 4; ++type) {
        for (const char* ends : cases) {
            SCOPED_TRACE(std::to_string(type) + " " + ends);
            JointsFixture f;
            f.run("createJoint({name = 'j', worldAxisX = 1, type = " + std::to_string(type) + ", " + ends + "})");
            EXPECT_EQ(0, f.host->joints().size());
            EXPECT_EQ(0, f.host->world()->GetJointCount());
            EXPECT_FALSE(f.hasJointRecord("j"));
            // lines().back() is the last logged line, so the message must be the most recent
            // output of the call.
            EXPECT_EQ("Joint j not created: needs two existing end objects\n", f.debug.lines().back());
        }
    }
    // A link needs no objects at all.
    JointsFixture f;
    // The ends 'x' and 'y' name no objects, yet the link record is still made.
    f.run("createJoint({type = 5, name = 'l', end1 = 'x', end2 = 'y'})");
    EXPECT_EQ(1, f.host->jointRecords().size());
}

// Each script must raise an error whose text contains the given part and leave no joint behind.
// The cases are a missing or non-table argument, a NaN or infinite number (including the string
// '-inf'), and a missing objects.joints table.
TEST(GameLuaJoints, RefusedTablesAndValuesCreateNothing) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"createJoint()", "Excepted type TABLE at stack position 1 but found"},
        {"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b'}, 5)", "Excepted type TABLE at stack position 2"},
        {"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', x1 = 0 / 0})", "createJoint: x1 is not a finite"},
        {"createJoint({type = 4, name = 'j', end1 = 'a', end2 = 'b', worldAxisY = 1 / 0})",
         "createJoint: worldAxisY is not a finite"},
        {"createJoint({type = 1, name = 'j', end1 = 'a', end2 = 'b', frequency = -1 / 0})",
         "createJoint: frequency is not a finite"},
        {"createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', motorSpeed = '-inf'})",
         "createJoint: motorSpeed is not a finite"},
        {"objects.joints = nil createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b'})",
         "Tried to get value joints from table"},
        {"setJointParameters(1)", "Excepted type TABLE at stack position 1"},
        {"createJoints(1)", "Excepted type TABLE at stack position 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        JointsFixture f;
        // The streamed message is evaluated only when the check fails, so the script is run a
        // second time only to print its error.
        EXPECT_NE(std::string::npos, f.error(c.script).find(c.message)) << f.error(c.script);
        EXPECT_EQ(0, f.host->joints().size());
        EXPECT_EQ(0, f.host->world()->GetJointCount());
        // Puts objects.joints back after the case that cleared it, so hasJointRecord has a table
        // to look in.
        f.run("objects.joints = objects.joints or {}");
        EXPECT_FALSE(f.hasJointRecord("j"));
    }
}

// createJoints makes the joints in list order and stops at the first entry that is not a table. r1
// and the link l1 before the 7 survive, while r2 after it is never made. A later call with a valid
// list still works.
TEST(GameLuaJoints, CreateJointsKeepsThoseMadeBeforeAFailingValue) {
    JointsFixture f;
    const std::string error = f.error("createJoints({{type = 3, name = 'r1', end1 = 'a', end2 = 'b'}, "
                                      "{type = 5, name = 'l1', end1 = 'a', end2 = 'b'}, 7, "
                                      "{type = 3, name = 'r2', end1 = 'a', end2 = 'b'}})");
    EXPECT_NE(std::string::npos, error.find("Excepted type TABLE")) << error;
    EXPECT_EQ(1, f.host->joints().size());
    EXPECT_EQ(1, f.host->jointRecords().size());
    EXPECT_TRUE(f.hasJointRecord("r1"));
    EXPECT_TRUE(f.hasJointRecord("l1"));
    EXPECT_FALSE(f.hasJointRecord("r2"));
    f.run("createJoints({{type = 3, name = 'r2', end1 = 'a', end2 = 'b'}})");
    EXPECT_EQ(2, f.host->joints().size());
}

// setJointParameters finds joints by name and changes only the keys whose values have the right
// type. It applies each change to both the Box2D joint and the record.
TEST(GameLuaJoints, SetJointParametersChangesJointAndRecord) {
    JointsFixture f;
    f.run("createJoint({type = 3, name = 'r', end1 = 'a', end2 = 'b'}) "
          "createJoint({type = 4, name = 'p', end1 = 'a', end2 = 'b', worldAxisX = 1}) "
          "createJoint({type = 1, name = 'd', end1 = 'a', end2 = 'b', frequency = 0}) "
          "createJoint({type = 2, name = 'w', end1 = 'a', end2 = 'b'})");
    // The lower limit is set with the old upper one, then the upper one with the new lower one.
    f.run("setJointParameters({name = 'r', motor = true, motorSpeed = 2, maxTorque = 7, limit = true, "
          "lowerLimit = 6, upperLimit = 7}) "
          "setJointParameters({name = 'p', motor = 'no', motorSpeed = '-3', maxTorque = {}, lowerLimit = 6})");
    // On r, the lower limit 6 is above the old upper PI when it is set. The upper 7 then follows,
    // ending at 6 and 7.
    auto* r = static_cast<b2RevoluteJoint*>(f.joint(0));
    EXPECT_TRUE(r->IsMotorEnabled());
    EXPECT_EQ(2.0f, r->GetMotorSpeed());
    EXPECT_EQ(7.0f, r->GetMaxMotorTorque());
    EXPECT_TRUE(r->IsLimitEnabled());
    EXPECT_EQ(6.0f, r->GetLowerLimit());
    EXPECT_EQ(7.0f, r->GetUpperLimit());
    lua::LuaTable rr = f.jointRecord("r");
    EXPECT_TRUE(rr.getBoolean("motor"));
    EXPECT_EQ(7.0f, rr.getNumber("upperLimit"));
    // Keys of another type are left alone; a lower limit above the upper one passes through.
    auto* p = static_cast<b2PrismaticJoint*>(f.joint(1));
    EXPECT_TRUE(p->IsMotorEnabled());
    EXPECT_EQ(-3.0f, p->GetMotorSpeed());
    // maxTorque = {} is not a number, so the default force of 10000 stays.
    EXPECT_EQ(10000.0f, p->GetMaxMotorForce());
    EXPECT_EQ(6.0f, p->GetLowerLimit());
    EXPECT_EQ(5.0f, p->GetUpperLimit());
    EXPECT_TRUE(f.jointRecord("p").isBoolean("motor"));
    EXPECT_EQ(-3.0f, f.jointRecord("p").getNumber("motorSpeed"));

    // A rigid distance joint becomes a spring of the adapter's stiffness.
    f.run("setJointParameters({name = 'd', frequency = 2, dampingRatio = 0.25})");
    auto* d = static_cast<b2DistanceJoint*>(f.joint(2));
    // Rebuilds a definition with the same bodies and current length, so setSpring computes the
    // values the adapter should have used. The float comparison can then be exact.
    b2DistanceJointDef def;
    def.bodyA = f.body("a");
    def.bodyB = f.body("b");
    def.length = d->GetLength();
    Box2DAdapter::setSpring(def, 2.0f, 0.25f);
    EXPECT_EQ(def.stiffness, d->GetStiffness());
    EXPECT_EQ(def.damping, d->GetDamping());
    EXPECT_EQ(2.0f, f.jointRecord("d").getNumber("frequency"));
    EXPECT_EQ(0.25f, f.jointRecord("d").getNumber("dampingRatio"));

    // Welds, unknown names and record-only links change nothing.
    f.run("setJointParameters({name = 'w', motor = true}) setJointParameters({name = 'nobody', motor = true})");
    // A weld takes no motor key, and the unknown name 'nobody' raises no error.
    EXPECT_FALSE(f.jointRecord("w").isBoolean("motor"));
    // A NaN value raises an error before anything changes, so r keeps its earlier speed of 2.
    EXPECT_NE("", f.error("setJointParameters({name = 'r', motorSpeed = 0 / 0})"));
    EXPECT_EQ(2.0f, r->GetMotorSpeed());
}

// One link and two revolute joints share the name 'j'. Both revolutes start at angle 0 with the
// default lower limit of 0 and an upper limit of 0, so each is at its upper limit with speed 1.
TEST(GameLuaJoints, DuplicateNames) {
    JointsFixture f;
    f.run("createBox('c', '', 6, 0, 1, 1, 1, 0.5, 0, true, false, 1) "
          "createJoint({type = 5, name = 'j', end1 = 'a', end2 = 'c'}) "
          "createJoint({type = 3, name = 'j', end1 = 'a', end2 = 'b', motor = true, limit = true, motorSpeed = 1, "
          "upperLimit = 0}) "
          "createJoint({type = 3, name = 'j', end1 = 'b', end2 = 'c', motor = true, limit = true, motorSpeed = 1, "
          "upperLimit = 0})");
    // checkJointLimits turns every joint of the name.
    f.run("checkJointLimits('j')");
    EXPECT_EQ(-1.0f, static_cast<b2RevoluteJoint*>(f.joint(0))->GetMotorSpeed());
    EXPECT_EQ(-1.0f, static_cast<b2RevoluteJoint*>(f.joint(1))->GetMotorSpeed());
    // destroyJoint takes one physical joint first, the link only once none is left.
    const b2Joint* second = f.joint(1);
    f.run("destroyJoint('j')");
    ASSERT_EQ(1, f.host->joints().size());
    EXPECT_EQ(second, f.joint(0));
    EXPECT_EQ(1, f.host->world()->GetJointCount());
    EXPECT_EQ(1, f.host->jointRecords().size());
    EXPECT_FALSE(f.hasJointRecord("j"));
    // Each destroyJoint has left objects.joints.j nil, so a table is put back before the next
    // call.
    f.run("objects.joints.j = {} destroyJoint('j')");
    EXPECT_EQ(0, f.host->joints().size());
    EXPECT_EQ(1, f.host->jointRecords().size());
    // The first call here takes the link, the second finds nothing named 'j', and 'nobody' is
    // ignored. None of them raises an error.
    f.run("objects.joints.j = {} destroyJoint('j') destroyJoint('j') destroyJoint('nobody')");
    EXPECT_EQ(0, f.host->jointRecords().size());
    EXPECT_EQ(0, f.host->world()->GetJointCount());
}

// checkJointLimits reverses the motor speed once the joint reaches a limit. For revolute joints,
// and at the prismatic upper limit, this needs both limit and motor on and a non-zero speed. At
// the prismatic lower limit it reverses with either flag off. 0.9 and -0.9 lie inside the -1 to 1
// range.
TEST(GameLuaJoints, CheckJointLimitsReversesAtTheLimits) {
    // a at the origin, b beside it; b is turned or moved along x to the joint position.
    const struct {
        int type;
        bool limit;
        bool motor;
        float speed;
        float position;
        bool reversed;
    } cases[] = {
        {3, true, true, 1, 1.0f, true},     {3, true, true, 1, 0.9f, false},   {3, true, true, -1, -1.0f, true},
        {3, true, true, -1, -0.9f, false},  {3, false, true, 1, 1.5f, false},  {3, true, false, -1, -1.5f, false},
        {3, true, true, 0, 1.5f, false},    {4, true, true, 1, 1.0f, true},    {4, true, true, 1, 0.9f, false},
        {4, false, true, 1, 1.5f, false},   {4, true, false, 1, 1.5f, false},  {4, true, true, -1, -1.0f, true},
        // The lower end reverses whatever the flags say.
        {4, false, true, -1, -1.0f, true},  {4, false, false, -1, -1.5f, true}, {4, true, true, -1, -0.9f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.limit) + std::to_string(c.motor) + " " +
                     std::to_string(c.speed) + " " + std::to_string(c.position));
        PhysicsFixture f;
        f.run("createBox('a', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 1) "
              "createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1)");
        f.run("createJoint({name = 'j', end1 = 'a', end2 = 'b', worldAxisX = 1, lowerLimit = -1, upperLimit = 1, "
              "type = " + std::to_string(c.type) + ", limit = " + (c.limit ? "true" : "false") +
              ", motor = " + (c.motor ? "true" : "false") + ", motorSpeed = " + std::to_string(c.speed) + "})");
        // b is moved directly to the position being tested: turned for a hinge, shifted along the
        // x axis for a slider. No frame is stepped, so the check sees exactly that position.
        if (c.type == 3)
            f.body("b")->SetTransform(b2Vec2(0, 0), c.position);
        else
            f.body("b")->SetTransform(b2Vec2(c.position, 0), 0);
        f.run("checkJointLimits('j') checkJointLimits('nobody')");
        b2Joint* j = f.host->joints()[0].m_joint;
        const float speed = c.type == 3 ? static_cast<b2RevoluteJoint*>(j)->GetMotorSpeed()
                                        : static_cast<b2PrismaticJoint*>(j)->GetMotorSpeed();
        // With a speed of 0, nothing is expected to change, so the expectation is 0 either way.
        EXPECT_EQ(c.reversed ? -c.speed : c.speed, speed);
    }
}

TEST(GameLuaJoints, PrismaticWithoutLimitTurnsAtTheLowerLimit) {
    PhysicsFixture f;
    // With the limit off but the motor on by default, only the lower-limit rule of
    // checkJointLimits can turn the slider. update calls it once per frame.
    f.run("setPhysicsEnabled(true) createBox('a', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 1) "
          "createBox('b', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) "
          "createJoint({type = 4, name = 'p', end1 = 'a', end2 = 'b', worldAxisX = 1, limit = false, "
          "motorSpeed = -1, lowerLimit = -0.5, upperLimit = 0.5}) "
          "function update() checkJointLimits('p') end");
    auto* p = static_cast<b2PrismaticJoint*>(f.host->joints()[0].m_joint);
    float lowest = 0;
    // The loop stops in the frame the speed turns positive. lowest records the deepest translation
    // reached before that.
    for (int i = 0; i < 60 && p->GetMotorSpeed() < 0; ++i) {
        f.frames(1);
        lowest = std::min(lowest, p->GetJointTranslation());
    }
    EXPECT_EQ(1.0f, p->GetMotorSpeed());
    // At speed 1 the slider moves 1/30 per frame, so it can overshoot -0.5 by about one frame's
    // travel before the check turns it.
    EXPECT_NEAR(-0.5f, lowest, 1.0f / 30.0f + 1e-3f);
    // Without the limit it does not turn at the upper end.
    for (int i = 0; i < 60; ++i)
        f.frames(1);
    EXPECT_EQ(1.0f, p->GetMotorSpeed());
    // With the speed now positive and no limit, it passes the 0.5 upper limit and goes on past 1.
    EXPECT_GT(p->GetJointTranslation(), 1.0f);
}

// Both calls end every joint and link that touches 'a'. That removes ab, ca, la and lx, while bc
// and lb stay. Link la joins c to a, so its other end c starts a countdown of 2. lx's other end
// 'gone' is no object, so it starts nothing, and b has no link to a.
TEST(GameLuaJoints, RemovingObjectsEndsTheirJointsAndStartsLinkedCountdowns) {
    for (const char* removal : {"removeObject('a')", "removeJointsFromObject('a')"}) {
        SCOPED_TRACE(removal);
        JointsFixture f;
        f.run("createBox('c', '', 6, 0, 1, 1, 1, 0.5, 0, true, false, 1) "
              "createJoint({type = 3, name = 'ab', end1 = 'a', end2 = 'b'}) "
              "createJoint({type = 1, name = 'ca', end1 = 'c', end2 = 'a'}) "
              "createJoint({type = 2, name = 'bc', end1 = 'b', end2 = 'c'}) "
              "createJoint({type = 5, name = 'la', end1 = 'c', end2 = 'a', destroyTimer = 2}) "
              "createJoint({type = 5, name = 'lb', end1 = 'b', end2 = 'c', destroyTimer = 3}) "
              "createJoint({type = 5, name = 'lx', end1 = 'a', end2 = 'gone', destroyTimer = 4})");
        f.run(removal);
        ASSERT_EQ(1, f.host->joints().size());
        EXPECT_EQ(lang::String("bc"), f.host->joints()[0].m_name);
        EXPECT_EQ(1, f.host->world()->GetJointCount());
        ASSERT_EQ(1, f.host->jointRecords().size());
        EXPECT_EQ(lang::String("lb"), f.host->jointRecords()[0].m_name);
        for (const char* gone : {"ab", "ca", "la", "lx"})
            EXPECT_FALSE(f.hasJointRecord(gone)) << gone;
        EXPECT_TRUE(f.hasJointRecord("bc"));
        EXPECT_TRUE(f.object("c")->m_destroyTimerActive);
        EXPECT_EQ(2.0f, f.object("c")->m_destroyTimer);
        EXPECT_FALSE(f.object("b")->m_destroyTimerActive);
        // An unknown object name changes nothing and raises no error.
        f.run("removeJointsFromObject('nobody')");
        EXPECT_EQ(1, f.host->joints().size());
    }
}

// With objects.joints missing, removeObject raises an error but still drops the host entry. Later
// frames then have no physical joint whose record they would need.
TEST(GameLuaJoints, RemovalWithoutJointRecordsStillDropsTheEntries) {
    JointsFixture f;
    f.run("createJoint({type = 3, name = 'ab', end1 = 'a', end2 = 'b'}) objects.joints = nil");
    EXPECT_NE("", f.error("removeObject('a')"));
    EXPECT_EQ(0, f.host->joints().size());
    f.run("objects.joints = {}");
    f.frames(2);
}

TEST(GameLuaJoints, JointedCharacterDoesNotGetUp) {
    for (bool jointed : {true, false}) {
        SCOPED_TRACE(jointed);
        PhysicsFixture f;
        // setAnimationByName is replaced by a counter, so the test can see whether the pig plays
        // an animation. The pig is placed on its side above the ground.
        f.run("animations = 0 function setAnimationByName() animations = animations + 1 end "
              "createBox('ground', '', 0, 1, 20, 1, 0, 0.5, 0, true, false, 1) "
              "createBox('pig', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) "
              "setObjectParameter('pig', 1, 1) setObjectParameter('pig', 14, 1) setRotation('pig', _G.math.pi / 2) "
              "createBox('rock', '', 5, 0, 1, 1, 1, 0.5, 0, true, false, 1) "
              "objects.world.pig.strength = 1 scoreTable = {blocks = {score = 0}} function blockCollision() end");
        if (jointed)
            f.run("createJoint({type = 5, name = 'l', end1 = 'pig', end2 = 'rock'}) "
                  "createJoint({type = 1, name = 'd', end1 = 'pig', end2 = 'rock', frequency = 0})");
        // checkJointsForObject is true for both ends of the link and distance joint, and false for
        // an object without joints.
        EXPECT_EQ(jointed, f.host->checkJointsForObject("pig"));
        EXPECT_EQ(jointed, f.host->checkJointsForObject("rock"));
        EXPECT_FALSE(f.host->checkJointsForObject("ground"));
        f.frames(60);
        // Over 60 frames, the free pig triggers one animation call and the jointed one none.
        EXPECT_EQ(jointed ? 0.0f : 1.0f, f.host->getNumber("animations"));
    }
}

TEST(GameLuaJoints, LinkedObjectBreaksWhenTheLinksTimerRunsOut) {
    PhysicsFixture f;
    // Removing 'a' starts the 2-second countdown on b, the link's other end. b's strength is set
    // to 9 so the change is visible.
    f.run("deadBlocks = {} loadLevel('none') "
          "createBox('a', '', 0, 0, 1, 1, 1, 0.5, 0, true, false, 1) "
          "createBox('b', '', 3, 0, 1, 1, 1, 0.5, 0, true, false, 1) "
          "createJoint({type = 5, name = 'l', end1 = 'a', end2 = 'b', destroyTimer = 2}) "
          "objects.world.b.strength = 9 removeObject('a')");
    // Sixty float steps of 1/30 s leave a sliver of the 2 s; the next frame ends the countdown.
    f.frames(60);
    EXPECT_EQ(9.0f, f.worldRecord("b").getNumber("strength"));
    EXPECT_FALSE(f.host->getTable("deadBlocks").isTable("b"));
    // The countdown ends here, setting b's strength to 0 in both its world record and the
    // deadBlocks entry.
    f.frames(1);
    EXPECT_EQ(0.0f, f.worldRecord("b").getNumber("strength"));
    EXPECT_EQ(0.0f, f.host->getTable("deadBlocks").getTable("b").getNumber("strength"));
    EXPECT_FALSE(f.object("b")->m_destroyTimerActive);
    // Once is enough: the strength stays as the scripts set it.
    f.run("objects.world.b.strength = 4");
    f.frames(5);
    EXPECT_EQ(4.0f, f.worldRecord("b").getNumber("strength"));
}

TEST(GameLuaJoints, WeldKeepsItsLocalPointsThroughFramesAndSaveLevel) {
    JointsFixture f;
    // The weld keeps its given local points. The revolute joint's record is rewritten each frame,
    // so the two behave differently under the frame loop.
    f.run("createBox('base', '', 0, -3, 1, 1, 0, 0.5, 0, true, false, 1) "
          "createJoint({type = 2, name = 'w', end1 = 'a', end2 = 'b', x1 = 0.25, y1 = 0.5, x2 = -0.5, y2 = 0.125}) "
          "createJoint({type = 3, name = 'r', end1 = 'base', end2 = 'a', x1 = 0.25, y1 = 0.5})");
    f.frames(20);
    f.run("saveLevel('welded')");
    // The saved file is read back and run by loadstring with setfenv in the table saved. Its
    // assignments land there instead of in the globals.
    f.host->setString("text", GameLuaFixture::fileBytes(f.data.path("welded.lua")).c_str());
    f.run("saved = {} local chunk = _G.loadstring(text) _G.setfenv(chunk, saved) chunk()");
    EXPECT_EQ("true", f.eval("saved.joints.w.x1 == 0.25 and saved.joints.w.y1 == 0.5 and saved.joints.w.x2 == -0.5 "
                             "and saved.joints.w.y2 == 0.125 and saved.joints.w.type == 2"));
    // The hinge's record holds its world anchors, which have moved with the falling boxes.
    const b2Vec2 anchor = f.host->joints()[1].m_joint->GetAnchorB();
    // The saved y2 must differ from the given 0.5. This proves the file holds the moved anchor
    // rather than the script's value.
    EXPECT_EQ("true", f.eval("saved.joints.r.x2 == objects.joints.r.x2 and saved.joints.r.y2 ~= 0.5"));
    EXPECT_FLOAT_EQ(anchor.y, f.jointRecord("r").getNumber("y2"));
}

/** y of a box hanging on a 1 Hz undamped spring from a static anchor, one frame a sub-step. */
TEST(GameLuaJoints, SpringOscillatesAtItsFrequency) {
    PhysicsFixture f;
    // 'top' is the spring's fixed end, and the joint has frequency 1 and no damping ratio.
    f.run("createBox('top', '', 0, -5, 1, 1, 0, 0.5, 0, true, false, 1) "
          "createBox('box', '', 0, 0, 1, 1, 2, 0.5, 0, true, false, 1) "
          "createJoint({type = 1, name = 's', end1 = 'top', end2 = 'box', frequency = 1, dampingRatio = 0})");
    std::vector<float> peaks;
    float previous = 0, before = 0;
    // Four periods: the solver's damping flattens the swing after that.
    for (int i = 1; i <= 120; ++i) {
        f.frames(1);
        // y is the box's depth below the top, which grows as the box falls.
        const float y = f.body("box")->GetPosition().y;
        // A local maximum of the depth, placed by a parabola through the three samples.
        if (i >= 3 && previous > before && previous >= y)
            peaks.push_back((i - 1) + 0.5f * (before - y) / (before - 2 * previous + y));
        before = previous;
        previous = y;
    }
    ASSERT_GE(peaks.size(), 4u);
    // Averages the gap between the first and last peak in frames, then divides by 30 frames per
    // second. For example, peaks at 29.9 and 119.7 with four in all give 89.8 / 3 / 30 ≈ 0.998 s.
    const float period = (peaks.back() - peaks.front()) / (peaks.size() - 1) / 30.0f;
    EXPECT_NEAR(1.0f, period, 0.03f);
}

TEST(GameLuaJoints, BackAndForthMotorSwingsBetweenItsLimits) {
    PhysicsFixture f;
    // The arm swings between 0 and π/2 at 1 rad/s, turning back at each limit because backAndForth
    // is set.
    f.run("createBox('base', '', 0, 0, 1, 1, 0, 0.5, 0, true, false, 1) "
          "createBox('arm', '', 0, 0, 2, 0.2, 1, 0.5, 0, true, false, 1) "
          "createJoint({type = 3, name = 'hinge', end1 = 'base', end2 = 'arm', motor = true, limit = true, "
          "motorSpeed = 1, lowerLimit = 0, upperLimit = _G.math.pi / 2, backAndForth = true}) "
          "function update() checkJointLimits('hinge') end");
    auto* hinge = static_cast<b2RevoluteJoint*>(f.host->joints()[0].m_joint);
    std::vector<int> turns;
    float speed = hinge->GetMotorSpeed();
    for (int i = 1; i <= 400; ++i) {
        f.frames(1);
        // Counts only the turns onto negative speed, so one full back-and-forth passes between two
        // counted turns.
        if (hinge->GetMotorSpeed() != speed && hinge->GetMotorSpeed() < 0)
            turns.push_back(i);
        speed = hinge->GetMotorSpeed();
        EXPECT_GT(hinge->GetJointAngle(), -0.1f);
        // Besides the period, the arm must stay within 0.1 of its limits every frame.
        EXPECT_LT(hinge->GetJointAngle(), PI / 2 + 0.1f);
    }
    ASSERT_GE(turns.size(), 3u);
    const float period = float(turns.back() - turns.front()) / (turns.size() - 1) / 30.0f;
    // Each way covers π/2 at 1 rad/s, so one full swing takes about π seconds. The test allows 10
    // % either way.
    EXPECT_NEAR(PI, period, 0.1f * PI);
}

/** The same joints through Box2D's own calls and the adapter's spring, stepped as the frame steps. */
TEST(GameLuaJoints, MoveLikeRawBox2D) {
    PhysicsFixture f;
    // Builds four pairs, each a fixed 'top' box and a hanging box, spaced 10 apart in x. Each pair
    // gets one joint: a spring, a weld, a hinge with motor and limits, and a slider on the
    // diagonal axis.
    f.run("for i, kind in _G.ipairs({'d', 'w', 'r', 'p'}) do "
          "  createBox(kind .. 'top', '', i * 10, -3, 1, 1, 0, 0.5, 0, true, false, 1) "
          "  createBox(kind, '', i * 10 + 1, 0, 1, 0.5, 2, 0.5, 0, true, false, 1) "
          "end "
          "createJoint({type = 1, name = 'd', end1 = 'dtop', end2 = 'd', frequency = 2, dampingRatio = 0.1}) "
          "createJoint({type = 2, name = 'w', end1 = 'wtop', end2 = 'w', x1 = 0.5, y1 = 0.5, x2 = 0, y2 = -0.25}) "
          "createJoint({type = 3, name = 'r', end1 = 'rtop', end2 = 'r', x1 = 0, y1 = 0.5, motor = true, "
          "motorSpeed = 2, maxTorque = 30, limit = true, lowerLimit = -1, upperLimit = 1}) "
          "createJoint({type = 4, name = 'p', end1 = 'ptop', end2 = 'p', worldAxisX = 1, worldAxisY = 1, "
          "motorSpeed = -1, maxTorque = 50, lowerLimit = -2, upperLimit = 3})");

    // The reference world uses gravity (0, 20), and rawbox2d::setUp puts it in the state the
    // host's world runs with.
    b2World world(b2Vec2(0, 20));
    rawbox2d::setUp(world);
    b2PolygonShape top, box;
    top.SetAsBox(0.5f, 0.5f);
    box.SetAsBox(0.5f, 0.25f);
    b2Body* tops[4];
    b2Body* boxes[4];
    for (int i = 0; i < 4; ++i) {
        tops[i] = rawbox2d::body(world, b2_staticBody, (i + 1) * 10.0f, -3, top, 0, 0.5f, 0);
        boxes[i] = rawbox2d::body(world, b2_dynamicBody, (i + 1) * 10.0f + 1, 0, box, 2, 0.5f, 0);
    }
    b2DistanceJointDef d;
    d.bodyA = tops[0];
    d.bodyB = boxes[0];
    // The distance is measured between the body origins, as the host does with the default
    // coordType 0.
    d.length = b2Distance(tops[0]->GetPosition(), boxes[0]->GetPosition());
    Box2DAdapter::setSpring(d, 2, 0.1f);
    world.CreateJoint(&d);
    b2WeldJointDef w;
    // Anchored at the midpoint of the two world points, as the weld test showed the host does.
    w.Initialize(tops[1], boxes[1], 0.5f * (tops[1]->GetWorldPoint(b2Vec2(0.5f, 0.5f)) +
                                            boxes[1]->GetWorldPoint(b2Vec2(0, -0.25f))));
    world.CreateJoint(&w);
    b2RevoluteJointDef r;
    r.Initialize(tops[2], boxes[2], tops[2]->GetWorldPoint(b2Vec2(0, 0.5f)));
    r.enableMotor = true;
    r.motorSpeed = 2;
    r.maxMotorTorque = 30;
    r.enableLimit = true;
    r.lowerAngle = -1;
    r.upperAngle = 1;
    world.CreateJoint(&r);
    b2PrismaticJointDef p;
    // The host was given no limit or motor flags for 'p'. Both are enabled here because a
    // prismatic joint defaults to both on, and its maxTorque of 50 becomes the motor force.
    p.Initialize(tops[3], boxes[3], tops[3]->GetWorldPoint(b2Vec2(0, 0)), b2Vec2(1, 1));
    p.enableLimit = true;
    p.lowerTranslation = -2;
    p.upperTranslation = 3;
    p.enableMotor = true;
    p.motorSpeed = -1;
    p.maxMotorForce = 50;
    world.CreateJoint(&p);

    const char* names[] = {"d", "w", "r", "p"};
    for (int step = 1; step <= 90; ++step) {
        f.frames(1);
        // Each host frame must equal one 1/30 s step with 10 velocity and 10 position iterations.
        world.Step(1.0f / 30.0f, 10, 10);
        world.ClearForces();
        for (int i = 0; i < 4; ++i) {
            const b2Body* hosted = f.body(names[i]);
            // ASSERT stops at the first difference, so the failure names the first joint and step
            // that drifted.
            ASSERT_NEAR(boxes[i]->GetPosition().x, hosted->GetPosition().x, 1e-5) << names[i] << " " << step;
            ASSERT_NEAR(boxes[i]->GetPosition().y, hosted->GetPosition().y, 1e-5) << names[i] << " " << step;
            ASSERT_NEAR(boxes[i]->GetAngle(), hosted->GetAngle(), 1e-5) << names[i] << " " << step;
        }
    }
    // They did move.
    EXPECT_GT(std::fabs(f.body("p")->GetPosition().x - 41), 0.5f);
}

} // namespace
