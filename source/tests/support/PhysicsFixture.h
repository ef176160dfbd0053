#ifndef ZO_GAME_TESTS_PHYSICSFIXTURE_H
#define ZO_GAME_TESTS_PHYSICSFIXTURE_H

#include "GameLuaFixture.h"

#include <string>

/**
 * A host with a silent output, physics on, the scripts' object and joint
 * tables and empty "removeBlocks" and "update" callbacks: ready for frames.
 */
struct PhysicsFixture : GameLuaFixture {
    PhysicsFixture() : GameLuaFixture(true) {
        run("objects.world = {} objects.joints = {} "
            "function removeBlocks() end function update() end "
            "setPhysicsEnabled(true)");
    }

    GameLua::RenderObjectData* object(const char* name) { return host->objects().get(name); }
    b2Body* body(const char* name) { return object(name)->m_body; }
    /** objects.world[name]. */
    lua::LuaTable worldRecord(const char* name) { return host->getTable("objects").getTable("world").getTable(name); }
    /** objects.joints[name]. */
    lua::LuaTable jointRecord(const char* name) {
        return host->getTable("objects").getTable("joints").getTable(name);
    }
    bool hasJointRecord(const char* name) { return host->getTable("objects").getTable("joints").isTable(name); }
    /** Frames of one sub-step each. */
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            host->update(1.0f / 30.0f);
    }
};

#endif
