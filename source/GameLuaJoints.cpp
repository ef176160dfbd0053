// Joints between physics objects: made from script tables, changed, driven
// back and forth, destroyed, and kept current in the scripts' joint records.
#include "GameLua.h"
#include "ScriptValues.h"

#include "Box2DAdapter.h"

#include <lang/Debug.h>
#include <lang/Float.h>
#include <lang/Math.h>
#include <lua/LuaState.h>

#include <algorithm>
#include <cmath>

using scriptvalues::flagOr;
using scriptvalues::numberOr;
using scriptvalues::textOr;

namespace {

// The numeric values are the script's "type" numbers. DISTANCE to PRISMATIC get a Box2D joint.
// LINK gets only a record, which ends when either of its objects is removed. NO_JOINT (0) is any
// other value.
enum JointType { NO_JOINT, DISTANCE, WELD, REVOLUTE, PRISMATIC, LINK };

/** The joint type of a "type" value; only the exact numbers 1 to 5 name one. */
JointType jointType(float type) {
    // Each candidate is compared exactly as a float. For example, 2.0 gives WELD, while 2.5, 6 or
    // NaN match nothing and fall through to NO_JOINT.
    for (int t = DISTANCE; t <= LINK; ++t) {
        if (type == static_cast<float>(t))
            return static_cast<JointType>(t);
    }
    return NO_JOINT;
}

// Writes the two anchor points under the x1/y1/x2/y2 keys. Joint creation uses it, and
// updateJointAnchors uses it again to keep the script record current.
void setPoints(lua::LuaTable& record, const b2Vec2& p1, const b2Vec2& p2) {
    record.setNumber("x1", p1.x);
    record.setNumber("y1", p1.y);
    record.setNumber("x2", p2.x);
    record.setNumber("y2", p2.y);
}

/** Motor and limits of a revolute or prismatic joint from the keys present, each written to the record too. */
template <class Joint>
void setMotorAndLimits(Joint* joint, void (Joint::*setMaxMotor)(float), const lua::LuaTable& keys,
                       lua::LuaTable& record) {
    // Only keys that are present with the right Lua type change anything. Each change goes to both
    // the Box2D joint and the script record, so an absent key leaves the old value in both.
    if (keys.isBoolean("motor")) {
        joint->EnableMotor(keys.getBoolean("motor"));
        record.setBoolean("motor", keys.getBoolean("motor"));
    }
    if (keys.isNumber("motorSpeed")) {
        joint->SetMotorSpeed(keys.getNumber("motorSpeed"));
        record.setNumber("motorSpeed", keys.getNumber("motorSpeed"));
    }
    // For a revolute joint the setter is the maximum motor torque. For a prismatic joint it is the
    // maximum motor force; both are keyed "maxTorque".
    if (keys.isNumber("maxTorque")) {
        (joint->*setMaxMotor)(keys.getNumber("maxTorque"));
        record.setNumber("maxTorque", keys.getNumber("maxTorque"));
    }
    if (keys.isBoolean("limit")) {
        joint->EnableLimit(keys.getBoolean("limit"));
        record.setBoolean("limit", keys.getBoolean("limit"));
    }
    // The lower limit is in place before the upper one is read.
    if (keys.isNumber("lowerLimit")) {
        // Each bound is set while keeping the joint's current other bound. For example,
        // {lowerLimit=-1, upperLimit=2} on limits (0, π) goes to (-1, π) and then to (-1, 2).
        joint->SetLimits(keys.getNumber("lowerLimit"), joint->GetUpperLimit());
        record.setNumber("lowerLimit", keys.getNumber("lowerLimit"));
    }
    if (keys.isNumber("upperLimit")) {
        joint->SetLimits(joint->GetLowerLimit(), keys.getNumber("upperLimit"));
        record.setNumber("upperLimit", keys.getNumber("upperLimit"));
    }
}

// Every numeric key a physical joint or a parameter change may read. A key that is absent reads as
// 0 and passes the finiteness check.
const char* const PHYSICS_KEYS[] = {"x1",         "y1",         "x2",       "y2",         "frequency",
                                    "dampingRatio", "motorSpeed", "maxTorque", "lowerLimit", "upperLimit",
                                    "worldAxisX", "worldAxisY"};

/** A joint table read with the defaults of its type. */
struct JointSpec {
    // Resolved through jointType, so any unrecognised "type" value is NO_JOINT here. The record
    // still stores the raw number.
    JointType type;
    lang::String name;
    lang::String end1;
    lang::String end2;
    // Rounded script value. 0 anchors a distance joint at the body centres; 1 takes world points
    // from extra arguments; 1 and 2 treat p1/p2 as body-local anchors. Only 2 keeps
    // updateJointAnchors from overwriting the record's points.
    int coordType;
    b2Vec2 p1;
    b2Vec2 p2;
    float frequency;
    float dampingRatio;
    bool collideConnected;
    bool motor;
    bool limit;
    bool backAndForth;
    float motorSpeed;
    // Used as the maximum motor torque for revolute joints and as the maximum motor force for
    // prismatic ones.
    float maxTorque;
    float lowerLimit;
    float upperLimit;
    b2Vec2 axis;
    // Read only for LINK records. It is copied to the surviving object's destroy timer when the
    // link ends.
    float destroyTimer;
};

/** The record keys revolute and prismatic joints share. */
void setMotorRecord(lua::LuaTable& record, const JointSpec& s) {
    // backAndForth is only stored in the record here; no Box2D joint setting takes it.
    record.setBoolean("motor", s.motor);
    record.setNumber("motorSpeed", s.motorSpeed);
    record.setNumber("maxTorque", s.maxTorque);
    record.setBoolean("limit", s.limit);
    record.setNumber("lowerLimit", s.lowerLimit);
    record.setNumber("upperLimit", s.upperLimit);
    record.setBoolean("backAndForth", s.backAndForth);
    record.setBoolean("collideConnected", s.collideConnected);
    setPoints(record, s.p1, s.p2);
}

/** The Box2D joint of a distance, weld, revolute or prismatic spec, with its record's keys. */
b2Joint* makePhysicalJoint(b2World* world, const JointSpec& s, b2Body* a, b2Body* b, lua::LuaTable& record) {
    // Only reached with DISTANCE to PRISMATIC, since makeJoint checks the type first, so the
    // default branch is the prismatic joint.
    switch (s.type) {
    case DISTANCE: {
        b2DistanceJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        b2Vec2 p1 = s.p1, p2 = s.p2;
        // Convention 0 leaves the anchors at the body origins and uses the distance between
        // centres as the length. The record gets the bodies' world positions in place of the
        // script's points. A coordType other than 0, 1 or 2 keeps the def's own defaults.
        if (s.coordType == 0) {
            def.length = b2Distance(a->GetPosition(), b->GetPosition());
            p1 = a->GetPosition();
            p2 = b->GetPosition();
        } else if (s.coordType == 1 || s.coordType == 2) {
            def.localAnchorA = s.p1;
            def.localAnchorB = s.p2;
            def.length = b2Distance(a->GetWorldPoint(s.p1), b->GetWorldPoint(s.p2));
        }
        def.collideConnected = s.collideConnected;
        Box2DAdapter::setSpring(def, s.frequency, s.dampingRatio);
        setPoints(record, p1, p2);
        record.setNumber("frequency", s.frequency);
        record.setNumber("dampingRatio", s.dampingRatio);
        // A distance record stores collideConnected as the number 1 or 0. The other types store a
        // boolean.
        record.setNumber("collideConnected", s.collideConnected ? 1.0f : 0.0f);
        return world->CreateJoint(&def);
    }
    case WELD: {
        b2WeldJointDef def;
        // The weld anchor is the midpoint of the two world points. For example, local (1,0) on a
        // body at (0,0) and local (-1,0) on one at (4,0) give (1,0) and (3,0), so the anchor is
        // (2,0).
        def.Initialize(a, b, 0.5f * (a->GetWorldPoint(s.p1) + b->GetWorldPoint(s.p2)));
        def.collideConnected = s.collideConnected;
        setPoints(record, s.p1, s.p2);
        record.setBoolean("collideConnected", s.collideConnected);
        return world->CreateJoint(&def);
    }
    case REVOLUTE: {
        b2RevoluteJointDef def;
        // Only p1 on the first body places the hinge; p2 is recorded but does not place anything.
        def.Initialize(a, b, a->GetWorldPoint(s.p1));
        def.enableMotor = s.motor;
        def.motorSpeed = s.motorSpeed;
        def.maxMotorTorque = s.maxTorque;
        def.enableLimit = s.limit;
        def.lowerAngle = s.lowerLimit;
        def.upperAngle = s.upperLimit;
        def.collideConnected = s.collideConnected;
        setMotorRecord(record, s);
        return world->CreateJoint(&def);
    }
    default: {
        b2PrismaticJointDef def;
        // The slide axis is the worldAxisX/worldAxisY pair in world coordinates, with the anchor
        // at p1's world point on the first body.
        def.Initialize(a, b, a->GetWorldPoint(s.p1), s.axis);
        def.enableLimit = s.limit;
        def.lowerTranslation = s.lowerLimit;
        def.upperTranslation = s.upperLimit;
        def.enableMotor = s.motor;
        def.motorSpeed = s.motorSpeed;
        def.maxMotorForce = s.maxTorque;
        def.collideConnected = s.collideConnected;
        setMotorRecord(record, s);
        record.setNumber("worldAxisX", s.axis.x);
        record.setNumber("worldAxisY", s.axis.y);
        return world->CreateJoint(&def);
    }
    }
}

} // namespace

// Takes the table at the top of the stack, so the joint table must be the last argument.
lua::LuaTable GameLua::lastTable(lua::LuaState* lua) {
    // With no argument at all, position 1 reads as "none" in the error.
    return lua->toTable(std::max(lua->top(), 1));
}

int GameLua::createJoint(lua::LuaState* lua) {
    makeJoint(lua, lastTable(lua));
    return 0;
}

// The world is checked once before the loop, so a locked world refuses the whole list before any
// joint is made.
int GameLua::createJoints(lua::LuaState* lua) {
    Box2DAdapter::checkUnlocked(m_world, "createJoints");
    const int list = std::max(lua->top(), 1);
    lua->checkType(list, lua::LuaState::TABLE);
    lua->pushNil();
    while (lua->next(list)) {
        // The value is taken and popped so the key stays on top for the next call of next. Without
        // the pop, the iteration would read the value as the key.
        const lua::LuaTable joint = lua->toTable(-1);
        lua->pop(1);
        makeJoint(lua, joint);
    }
    return 0;
}

// Reads a joint table into a JointSpec with its type's defaults and validates it. It then builds
// the script record, creates the Box2D joint or LINK entry, and stores the record under the
// joint's name in the joints table.
void GameLua::makeJoint(lua::LuaState* lua, const lua::LuaTable& t) {
    const char* fn = "createJoint";
    Box2DAdapter::checkUnlocked(m_world, fn);
    JointSpec s;
    s.type = jointType(numberOr(t, "type", 0.0f));
    // Prismatic joints default to motor, limit and backAndForth on. Every other type defaults them
    // to off.
    const bool prismatic = s.type == PRISMATIC;
    s.name = textOr(t, "name");
    s.end1 = textOr(t, "end1");
    s.end2 = textOr(t, "end2");
    // Rounds half up before converting. For example, 1.4 gives 1, 1.5 gives 2 and -0.5 gives 0.
    s.coordType = lang::Float::toIntSaturated(std::floor(numberOr(t, "coordType", 0.0f) + 0.5f));
    s.p1.Set(numberOr(t, "x1", 0.0f), numberOr(t, "y1", 0.0f));
    s.p2.Set(numberOr(t, "x2", 0.0f), numberOr(t, "y2", 0.0f));
    s.frequency = numberOr(t, "frequency", 4.0f);
    s.dampingRatio = numberOr(t, "dampingRatio", 0.5f);
    s.collideConnected = flagOr(t, "collideConnected", false);
    s.motor = flagOr(t, "motor", prismatic);
    s.limit = flagOr(t, "limit", prismatic);
    s.backAndForth = flagOr(t, "backAndForth", prismatic);
    s.motorSpeed = numberOr(t, "motorSpeed", 0.0f);
    s.maxTorque = numberOr(t, "maxTorque", 10000.0f);
    s.lowerLimit = numberOr(t, "lowerLimit", 0.0f);
    // The default upper limit is a translation of 5 for prismatic joints and an angle of π (half a
    // turn) for revolute ones.
    s.upperLimit = numberOr(t, "upperLimit", prismatic ? 5.0f : lang::Math::PI);
    s.axis.Set(numberOr(t, "worldAxisX", 0.0f), numberOr(t, "worldAxisY", 0.0f));
    s.destroyTimer = numberOr(t, "destroyTimer", 1.0f);

    const bool physical = s.type >= DISTANCE && s.type <= PRISMATIC;
    if (physical) {
        // Every check runs before any state changes, so a non-finite number refuses the joint and
        // leaves nothing behind.
        for (const char* key : PHYSICS_KEYS)
            Box2DAdapter::checkFinite(numberOr(t, key, 0.0f), fn, key);
    }
    // World points given after the table (positions 6 to 9) for distance joints of convention 1.
    b2Vec2 world1, world2;
    // These stack values are read and checked before the record exists. A bad argument therefore
    // throws before anything is stored.
    if (s.type == DISTANCE && s.coordType == 1) {
        world1.Set(Box2DAdapter::checkFinite(lua->toNumber(6), fn, 6), Box2DAdapter::checkFinite(lua->toNumber(7), fn, 7));
        world2.Set(Box2DAdapter::checkFinite(lua->toNumber(8), fn, 8), Box2DAdapter::checkFinite(lua->toNumber(9), fn, 9));
    }
    lua::LuaTable joints = m_objectsTable.getTable("joints");

    // A record is built for every type. NO_JOINT gets one too, holding only name, ends, type and
    // coordType, with no entry in either list.
    lua::LuaTable record(state());
    record.setString("name", s.name);
    record.setString("end1", s.end1);
    record.setString("end2", s.end2);
    record.setNumber("type", numberOr(t, "type", 0.0f));
    record.setNumber("coordType", static_cast<float>(s.coordType));
    jointData entry;
    entry.m_name = s.name;
    entry.m_end1 = s.end1;
    entry.m_end2 = s.end2;
    entry.m_coordType = s.coordType;
    if (physical) {
        b2Body* a = getBody(s.end1);
        b2Body* b = getBody(s.end2);
        // Box2D needs two different bodies.
        if (!a || !b || a == b) {
            lang::Debug::warning("Joint %s not created: needs two existing end objects\n", s.name.c_str());
            return;
        }
        // World points become offsets from each body's position along the world axes. For example,
        // world1 (5,2) with the first body at (3,2) gives p1 (2,0).
        if (s.type == DISTANCE && s.coordType == 1) {
            s.p1 = world1 - a->GetPosition();
            s.p2 = world2 - b->GetPosition();
        }
        // Both spring values are kept in the entry, so setJointParameters can change one and
        // reapply it with the other.
        entry.m_frequency = s.frequency;
        entry.m_dampingRatio = s.dampingRatio;
        entry.m_joint = makePhysicalJoint(m_world, s, a, b, record);
        m_joints.add(entry);
        // Both lookups succeed, since getBody just found bodies under these names.
        RenderObjectData* r1 = m_objects.get(s.end1);
        RenderObjectData* r2 = m_objects.get(s.end2);
        // A jointed bird must still count as moving, or the shot would end early.
        if (!r1->m_isBird && !r2->m_isBird) {
            r1->m_ignoredByMotionChecks = true;
            r2->m_ignoredByMotionChecks = true;
        }
    } else if (s.type == LINK) {
        // A link has no Box2D joint. Its entry goes to m_jointRecords, where removeJoints finds it
        // when either end object is removed.
        setPoints(record, s.p1, s.p2);
        record.setNumber("destroyTimer", s.destroyTimer);
        m_jointRecords.add(entry);
    }
    joints.setTable(s.name, record);
}


// Only physical joints are searched, so a LINK name or an unknown name returns quietly. That
// return comes before the finiteness check.
int GameLua::setJointParameters(lua::LuaState* lua) {
    const lua::LuaTable keys = lastTable(lua);
    const lang::String name = textOr(keys, "name");
    jointData* entry = nullptr;
    for (jointData& j : m_joints) {
        if (j.m_name == name) {
            entry = &j;
            break;
        }
    }
    if (!entry)
        return 0;
    for (const char* key : PHYSICS_KEYS)
        Box2DAdapter::checkFinite(numberOr(keys, key, 0.0f), "setJointParameters", key);
    lua::LuaTable record = m_objectsTable.getTable("joints").getTable(name);
    b2Joint* joint = entry->m_joint;
    // Weld joints fall to the default branch: no key changes them.
    switch (joint->GetType()) {
    case e_revoluteJoint:
        setMotorAndLimits(static_cast<b2RevoluteJoint*>(joint), &b2RevoluteJoint::SetMaxMotorTorque, keys, record);
        break;
    case e_prismaticJoint:
        setMotorAndLimits(static_cast<b2PrismaticJoint*>(joint), &b2PrismaticJoint::SetMaxMotorForce, keys, record);
        break;
    case e_distanceJoint:
        // Each spring key reapplies the spring with both stored values. A table with both keys
        // therefore calls setSpring twice, and the second call uses the new frequency and the new
        // damping.
        if (keys.isNumber("frequency")) {
            entry->m_frequency = keys.getNumber("frequency");
            Box2DAdapter::setSpring(static_cast<b2DistanceJoint*>(joint), entry->m_frequency, entry->m_dampingRatio);
            record.setNumber("frequency", entry->m_frequency);
        }
        if (keys.isNumber("dampingRatio")) {
            entry->m_dampingRatio = keys.getNumber("dampingRatio");
            Box2DAdapter::setSpring(static_cast<b2DistanceJoint*>(joint), entry->m_frequency, entry->m_dampingRatio);
            record.setNumber("dampingRatio", entry->m_dampingRatio);
        }
        break;
    default:
        break;
    }
    return 0;
}

// Searches the physical list first, then the links, and acts on the first entry with the name
// only. An unknown name changes nothing.
void GameLua::destroyJoint(const lang::String& name) {
    Box2DAdapter::checkUnlocked(m_world, "destroyJoint");
    for (lang::Array<jointData>* list : {&m_joints, &m_jointRecords}) {
        for (int i = 0; i < list->size(); ++i) {
            const jointData& j = (*list)[i];
            if (j.m_name != name)
                continue;
            m_objectsTable.getTable("joints").remove(name);
            if (j.m_joint)
                m_world->DestroyJoint(j.m_joint);
            list->remove(i);
            return;
        }
    }
}

// The body still exists here, so its joints must be destroyed explicitly (bodyGone false).
void GameLua::removeJointsFromObject(const lang::String& name) {
    Box2DAdapter::checkUnlocked(m_world, "removeJointsFromObject");
    removeJoints(name, false);
}

// Takes every joint with the named object at either end out of both lists and drops their script
// records. When bodyGone is true, Box2D has already destroyed the joints with the body and they
// are not destroyed again. Each link also starts the surviving object's destroy timer.
void GameLua::removeJoints(const lang::String& name, bool bodyGone) {
    // The entries go first, so a missing script table cannot leave one
    // naming a destroyed joint.
    lang::Array<jointData> links;
    lang::Array<jointData> physical;
    // The index advances only when nothing was removed, so the entry shifted into slot i is tested
    // too.
    for (int i = 0; i < m_jointRecords.size();) {
        if (m_jointRecords[i].m_end1 == name || m_jointRecords[i].m_end2 == name) {
            links.add(m_jointRecords[i]);
            m_jointRecords.remove(i);
        } else {
            ++i;
        }
    }
    for (int i = 0; i < m_joints.size();) {
        if (m_joints[i].m_end1 == name || m_joints[i].m_end2 == name) {
            if (!bodyGone)
                m_world->DestroyJoint(m_joints[i].m_joint);
            physical.add(m_joints[i]);
            m_joints.remove(i);
        } else {
            ++i;
        }
    }
    // Nothing matched, so the joints script table is never touched.
    if (links.size() == 0 && physical.size() == 0)
        return;
    lua::LuaTable joints = m_objectsTable.getTable("joints");
    for (const jointData& link : links) {
        // The surviving end starts its destroy timer with the value in the link's record. That
        // record is read before it is removed, and the step is skipped if the survivor is already
        // gone.
        const lang::String& other = link.m_end1 == name ? link.m_end2 : link.m_end1;
        if (RenderObjectData* r = m_objects.get(other)) {
            r->m_destroyTimerActive = true;
            r->m_destroyTimer = joints.getTable(link.m_name).getNumber("destroyTimer");
        }
        joints.remove(link.m_name);
    }
    for (const jointData& j : physical)
        joints.remove(j.m_name);
}

// Drives back-and-forth motion by reversing the motor of the named joint once it reaches a limit
// in the direction it is moving. It is meant to be called repeatedly; each call flips the sign at
// most once.
void GameLua::checkJointLimits(const lang::String& name) {
    for (const jointData& j : m_joints) {
        if (j.m_name != name)
            continue;
        if (j.m_joint->GetType() == e_revoluteJoint) {
            b2RevoluteJoint* r = static_cast<b2RevoluteJoint*>(j.m_joint);
            const float speed = r->GetMotorSpeed();
            const float angle = r->GetJointAngle();
            // The motor reverses only with both limit and motor enabled. For example, speed 2 at
            // angle 3.2 against an upper limit of π becomes -2; speed -2 at that angle keeps
            // moving down.
            if (r->IsLimitEnabled() && r->IsMotorEnabled() &&
                ((speed > 0.0f && angle >= r->GetUpperLimit()) || (speed < 0.0f && angle <= r->GetLowerLimit())))
                r->SetMotorSpeed(-speed);
        } else if (j.m_joint->GetType() == e_prismaticJoint) {
            b2PrismaticJoint* p = static_cast<b2PrismaticJoint*>(j.m_joint);
            const float speed = p->GetMotorSpeed();
            const float t = p->GetJointTranslation();
            // The lower end reverses even with the limit or the motor off: the scripts rely on it.
            if ((p->IsLimitEnabled() && p->IsMotorEnabled() && speed > 0.0f && t >= p->GetUpperLimit()) ||
                (speed < 0.0f && t <= p->GetLowerLimit()))
                p->SetMotorSpeed(-speed);
        }
    }
}

// Counts only physical joints. An object held only by LINK records reports false.
bool GameLua::checkJointsForObject(const lang::String& name) const {
    for (const jointData& j : m_joints) {
        if (j.m_end1 == name || j.m_end2 == name)
            return true;
    }
    return false;
}

// Copies each physical joint's current world anchors into its script record so the scripts see
// where the ends have moved.
void GameLua::updateJointAnchors() {
    // With no joints, the joints table is never looked up.
    if (m_joints.size() == 0)
        return;
    const lua::LuaTable joints = m_objectsTable.getTable("joints");
    for (const jointData& j : m_joints) {
        lua::LuaTable record = joints.getTable(j.m_name);
        // Welds and convention 2 keep body-local points, which saved levels read back.
        if (j.m_joint->GetType() == e_weldJoint || j.m_coordType == 2)
            continue;
        setPoints(record, j.m_joint->GetAnchorA(), j.m_joint->GetAnchorB());
    }
}
