// <fcntl.h> first: its LOCK_READ and LOCK_WRITE macros must not break the device objects.
#include <fcntl.h>

#include <gr/ContextObject.h>

#include <gr/Context.h>
#include <gr/RenderState2D.h>

#include "StubContext.h"
#include "StubDeviceObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

using gr::Context;
using gr::ContextObject;
using gr::RenderState2D;

namespace {

TEST(DeviceModel, OrientationSwapsLogicalSizeAndMapsPoints) {
    struct Case {
        int orientation;
        int width, height; // logical, on a physical 480 x 320 window
        int x, y;          // where (10, 20) lands
    };
    // On a 480 by 320 window, orientations 1 and 3 swap the logical size. Orientation 1 maps (x,
    // y) to (y, 480 - x), 2 to (480 - x, 320 - y), and 3 to (320 - y, x). For (10, 20) that gives
    // (20, 470), (470, 300) and (300, 10).
    const Case cases[] = {
        {0, 480, 320, 10, 20},
        {1, 320, 480, 20, 470},
        {2, 480, 320, 470, 300},
        {3, 320, 480, 300, 10},
        {7, 480, 320, 10, 20}, // unknown: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        StubContext ctx(480, 320, Context::OrientationType(c.orientation));
        EXPECT_EQ(c.width, ctx.width());
        EXPECT_EQ(c.height, ctx.height());
        // Aspect is logical width over logical height, so it is 320 / 480 when the size is
        // swapped.
        EXPECT_EQ(float(c.width) / float(c.height), ctx.aspect());
        int x = 10, y = 20;
        ctx.transformPointToScreen(x, y);
        EXPECT_EQ(c.x, x);
        EXPECT_EQ(c.y, y);
    }
}

TEST(DeviceModel, PlatformTexts) {
    const char* const rows[][2] = {
        {"dx", "DirectX"},   {"egl", "OpenGL ES 1.1"}, {"psp", "Playstation Portable"}, {"sw", "Software Renderer"},
        {"n3d", "Nokia N3D"}, {"gles2", "OpenGL ES 2.0"}, {"gl1", "OpenGL 1.4"},          {"gl2", "OpenGL 2.0"},
    };
    // Platform types 0 to 7 have a short name and a description; -1 and 8 give empty strings for
    // both.
    for (int type = 0; type < 8; ++type) {
        EXPECT_STREQ(rows[type][0], Context::getString(Context::PlatformType(type)).c_str());
        EXPECT_STREQ(rows[type][1], Context::getDescription(Context::PlatformType(type)).c_str());
    }
    for (int type : {-1, 8}) {
        EXPECT_STREQ("", Context::getString(Context::PlatformType(type)).c_str());
        EXPECT_STREQ("", Context::getDescription(Context::PlatformType(type)).c_str());
    }
    // The stub context reports itself as gl2.
    EXPECT_STREQ("gl2", StubContext().platformString().c_str());
}

TEST(DeviceModel, StatisticsResetZeroesAllElevenCounters) {
    using Statistics = Context::Statistics;
    static_assert(sizeof(Statistics) == 11 * 4, "eleven 32-bit counters");
    static_assert(offsetof(Statistics, renderedFrames) == 0 && offsetof(Statistics, renderedImages) == 5 * 4 &&
                      offsetof(Statistics, allocatedImages) == 10 * 4,
                  "counters in their documented order");
    StubContext ctx;
    // Statistics is read as eleven consecutive int32 counters, a layout the static_asserts pin.
    // Each counter is filled with i + 1, so any counter that reset skips shows as nonzero.
    int32_t* counters = reinterpret_cast<int32_t*>(&ctx.statistics());
    for (int i = 0; i < 11; ++i)
        counters[i] = i + 1;
    ctx.statistics().reset();
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(0, counters[i]) << i;
    EXPECT_FALSE(ctx.isTextureShadowingEnabled());
    // Texture shadowing is off on the stub, and USAGE_CLIENTMEMORY has the value 4.
    EXPECT_EQ(4, Context::USAGE_CLIENTMEMORY);
}

TEST(DeviceModel, PresentCountSurvivesStatisticsReset) {
    StubContext ctx;
    EXPECT_EQ(0, ctx.presentCount());
    ctx.present();
    ctx.statistics().reset();
    ctx.present();
    // presentCount is kept apart from Statistics, so reset leaves it counting and two presents
    // give 2.
    EXPECT_EQ(2, ctx.presentCount());
}

/** A context that reports when it dies and how many references it had when endScene ran. */
class SceneContext : public StubContext {
public:
    // deaths points at the test's counter, which the destructor increments. failEndScene makes
    // endScene throw after the base call and after the reference count is recorded.
    SceneContext(int* deaths, bool failEndScene) : m_deaths(deaths), m_failEndScene(failEndScene) {}
    ~SceneContext() override { ++*m_deaths; }

    void endScene() override {
        StubContext::endScene();
        // This count is taken while the RenderScene still holds its reference.
        referencesAtEndScene = references();
        if (m_failEndScene)
            throw std::runtime_error("endScene failed");
    }

    int referencesAtEndScene = -1;

private:
    int* m_deaths;
    bool m_failEndScene;
};

TEST(DeviceModel, RenderSceneKeepsContextAliveUntilEndScene) {
    int deaths = 0;
    lang::Ptr<SceneContext> ctx = new SceneContext(&deaths, false);
    SceneContext* raw = ctx;
    {
        // RenderScene calls beginScene on construction and holds a reference. After ctx is
        // dropped, that reference keeps the context alive until the scene ends.
        Context::RenderScene scene(raw);
        EXPECT_EQ(1, raw->beginScenes);
        EXPECT_EQ(0, raw->endScenes);
        ctx = nullptr; // the scene holds the last reference
        EXPECT_EQ(0, deaths);
    }
    EXPECT_EQ(1, deaths);
}

TEST(DeviceModel, RenderSceneEndSceneFailure) {
    int deaths = 0;
    // No Ptr is kept here: the RenderScene's reference is the only one. deaths then shows that the
    // context is released even though endScene throws.
    SceneContext* ctx = new SceneContext(&deaths, true);
    // The failure propagates, and the reference is released after endScene ran.
    EXPECT_THROW({ Context::RenderScene scene(ctx); }, std::runtime_error);
    EXPECT_EQ(1, deaths);

    // While another exception unwinds, the second one is dropped instead of terminating.
    deaths = 0;
    ctx = new SceneContext(&deaths, true);
    try {
        Context::RenderScene scene(ctx);
        // The scene's endScene throws during this unwinding. Only the logic_error reaches the
        // catch, and the context is still released.
        throw std::logic_error("frame failed");
    } catch (const std::logic_error& e) {
        EXPECT_STREQ("frame failed", e.what());
    }
    EXPECT_EQ(1, deaths);
}

TEST(DeviceModel, RenderStateBatchKey) {
    struct Case {
        const char* change;
        std::function<void(RenderState2D&)> apply;
        bool sameBatch;
    };
    // Only the clip edges, key flags, blend factors, keyInt, keyFloat and alphaFactor split a
    // batch. Translation, scale, matrix, origin, spare and rotation do not.
    const Case cases[] = {
        {"nothing", [](RenderState2D&) {}, true},
        {"translation", [](RenderState2D& s) { s.translation = math::float2(5, 6); }, true},
        {"scale", [](RenderState2D& s) { s.scale = math::float2(2, 2); }, true},
        {"matrix", [](RenderState2D& s) { s.matrix[1] = 1; }, true},
        {"origin", [](RenderState2D& s) { s.origin = math::float2(3, 3); }, true},
        {"spare", [](RenderState2D& s) { s.spare = math::float2(1, 1); }, true},
        {"rotation", [](RenderState2D& s) { s.rotation = 1; }, true},
        {"clip left", [](RenderState2D& s) { s.clipRect.left = 0; }, false},
        {"clip top", [](RenderState2D& s) { s.clipRect.top = 0; }, false},
        {"clip right", [](RenderState2D& s) { s.clipRect.right = 0; }, false},
        {"clip bottom", [](RenderState2D& s) { s.clipRect.bottom = 0; }, false},
        {"keyFlag1", [](RenderState2D& s) { s.keyFlag1 = false; }, false},
        {"srcBlend", [](RenderState2D& s) { s.srcBlend = 4; }, false},
        {"dstBlend", [](RenderState2D& s) { s.dstBlend = 0; }, false},
        {"keyFlag2", [](RenderState2D& s) { s.keyFlag2 = true; }, false},
        {"keyInt", [](RenderState2D& s) { s.keyInt = 1; }, false},
        {"keyFloat", [](RenderState2D& s) { s.keyFloat = 0.5f; }, false},
        {"keyFloat -0", [](RenderState2D& s) { s.keyFloat = -0.0f; }, true}, // compared as floats
        {"alphaFactor", [](RenderState2D& s) { s.alphaFactor = 0.5f; }, false},
    };
    for (const Case& c : cases) {
        RenderState2D changed;
        c.apply(changed);
        EXPECT_EQ(c.sameBatch, RenderState2D().sameBatch(changed)) << c.change;
        // Both directions are checked, so the comparison must be symmetric.
        EXPECT_EQ(c.sameBatch, changed.sameBatch(RenderState2D())) << c.change;
    }
    RenderState2D nan;
    nan.keyFloat = NAN;
    EXPECT_FALSE(nan.sameBatch(nan)); // a NaN never matches, not even itself
}

TEST(DeviceModel, RenderStateTransform) {
    RenderState2D state;
    // In the default state on 640 by 480, the item point (10, 20) maps to x 10 / 640 x 2 - 1 =
    // -0.96875 and y 1 - 20 / 480 x 2 = 0.916667. The depth is 0.001.
    const math::float3 clip = state.toClipSpace(state.transformItem(math::float2(0, 0), math::float2(10, 20)), 640, 480);
    EXPECT_FLOAT_EQ(-0.96875f, clip.x);
    EXPECT_NEAR(0.916667f, clip.y, 1e-6f);
    EXPECT_FLOAT_EQ(0.001f, clip.z);

    // A quarter turn about (5, 5), relative to the item.
    state.origin = math::float2(5, 5);
    const float quarterTurn[4] = {0, 1, -1, 0};
    std::memcpy(state.matrix, quarterTurn, sizeof quarterTurn);
    const math::float2 p(100, 100), corner(10, 0);
    // Corner (10, 0) lies at (5, -5) from the origin. The quarter turn takes it to (5, 5), and
    // adding the origin and p gives (110, 110).
    const math::float2 s = state.transformItem(p, corner);
    EXPECT_EQ(110, s.x);
    EXPECT_EQ(110, s.y);

    // Images take the short form only at rotation exactly 0, which ignores matrix and origin.
    state.translation = math::float2(1, 2);
    struct Case {
        float rotation;
        float x, y;
    };
    // With translation (1, 2), rotation 0 and -0 both compare equal to 0 and give p + corner +
    // translation = (111, 102). Rotation 1.5 and NaN take the full transform through origin and
    // matrix, which gives (111, 112).
    for (const Case& c : {Case{0, 111, 102}, Case{-0.0f, 111, 102}, Case{1.5f, 111, 112}, Case{NAN, 111, 112}}) {
        state.rotation = c.rotation;
        const math::float2 image = state.transformImage(p, corner);
        EXPECT_EQ(c.x, image.x) << c.rotation;
        EXPECT_EQ(c.y, image.y) << c.rotation;
    }
}

/** An object whose lock and unlock are logged and can fail. */
class LoggedObject : public StubPalette {
public:
    LoggedObject(std::string* log, int* deaths) : m_log(log), m_deaths(deaths) {}
    ~LoggedObject() override { ++*m_deaths; }

    void lock(LockType type) override {
        *m_log += "lock" + std::to_string(type) + "(refs " + std::to_string(references()) + ") ";
        if (failLock)
            throw std::runtime_error("lock failed");
    }
    void unlock() override {
        *m_log += "unlock(refs " + std::to_string(references()) + ") ";
        if (failUnlock)
            throw std::runtime_error("unlock failed");
    }

    bool failLock = false;
    bool failUnlock = false;

private:
    std::string* m_log;
    int* m_deaths;
};

TEST(DeviceModel, LockKeepsObjectAliveAndPairsCalls) {
    // LOCK_READWRITE is the bitwise union of LOCK_READ and LOCK_WRITE.
    static_assert(ContextObject::LOCK_READ == 1 && ContextObject::LOCK_WRITE == 2 && ContextObject::LOCK_READWRITE == 3,
                  "lock bits");
    std::string log;
    int deaths = 0;
    LoggedObject* obj = new LoggedObject(&log, &deaths);
    {
        // Lock takes a reference and locks. On leaving scope it unlocks and then releases, and as
        // the only owner it destroys the object.
        ContextObject::Lock lock(obj, ContextObject::LOCK_WRITE);
        EXPECT_EQ(0, deaths);
    }
    EXPECT_EQ("lock2(refs 1) unlock(refs 1) ", log);
    EXPECT_EQ(1, deaths);
}

TEST(DeviceModel, LockFailures) {
    std::string log;
    int deaths = 0;
    LoggedObject* obj = new LoggedObject(&log, &deaths);
    obj->failLock = true;
    // When lock throws, no unlock follows, yet the reference taken is still released.
    EXPECT_THROW({ ContextObject::Lock lock(obj, ContextObject::LOCK_READ); }, std::runtime_error);
    EXPECT_EQ("lock1(refs 1) ", log) << "no unlock after a failed lock";
    EXPECT_EQ(1, deaths);

    log.clear();
    deaths = 0;
    obj = new LoggedObject(&log, &deaths);
    obj->failUnlock = true;
    // An unlock that throws propagates out of the Lock's scope, and the object is still released.
    EXPECT_THROW({ ContextObject::Lock lock(obj, ContextObject::LOCK_READ); }, std::runtime_error);
    EXPECT_EQ(1, deaths) << "released although unlock threw";

    deaths = 0;
    obj = new LoggedObject(&log, &deaths);
    obj->failUnlock = true;
    try {
        // When the scope exits through another exception, the unlock failure is dropped and the
        // logic_error arrives.
        ContextObject::Lock lock(obj, ContextObject::LOCK_READ);
        throw std::logic_error("write failed");
    } catch (const std::logic_error& e) {
        EXPECT_STREQ("write failed", e.what());
    }
    EXPECT_EQ(1, deaths);
}

TEST(DeviceModel, DeviceObjectDefaults) {
    StubTexture texture;
    StubCubeTexture cube;
    StubImage image;
    StubPalette palette;
    StubPrimitive primitive;
    const struct {
        const ContextObject& object;
        int id;
    } kinds[] = {{texture, 2}, {cube, 3}, {image, 5}, {palette, 4}, {primitive, 0}};
    for (const auto& kind : kinds) {
        EXPECT_EQ(kind.id, kind.object.classId());
        EXPECT_EQ(3, kind.object.locked());
    }
    static_assert(gr::Primitive::PRIM_POINTS == 0 && gr::Primitive::PRIM_TRIANGLEFAN == 5, "primitive kinds 0-5");
    // A stub texture has GL name 0, and a stub image has no texture and no shader.
    EXPECT_EQ(0u, texture.glTextureName());
    EXPECT_EQ(nullptr, image.getTexture());
    EXPECT_EQ(nullptr, image.getShader());
}

} // namespace
