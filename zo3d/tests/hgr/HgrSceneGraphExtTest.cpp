/*
 * Tests scene-graph world transforms, frustum planes and box culling, lookAt and light attenuation
 * by recording inputs and engine results rather than asserting them in C++. Each test seeds its
 * own Random, so the inputs are the same on every run. It appends one text line per sample through
 * Dump, then ends with a single Dump::check call whose kind word picks which recomputation the
 * script runs on the whole file.
 */
#include "FakeContext.h"
#include "SceneGraphTestUtil.h"
#include "../ImageTestUtil.h"
#include "../../../zo-core/tests/TempFolder.h"
#include "TreePath.h"

#include <hgr/Camera.h>
#include <hgr/PipeSetup.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Each check dumps plain text into a temporary folder and lets numpy or
// scipy recompute it in ext/scenegraph_check.py, which prints one summary line.

using hgr::Node;
using hgr::ViewFrustum;
using scenetest::named;

namespace {

// Collects a text dump through chained calls. Each line starts with a word, followed by
// space-separated numbers, and end() closes it with a newline.
class Dump {
public:
    Dump& word(const char* text) {
        m_out << text;
        return *this;
    }
    Dump& number(double value) {
        char text[32];
        // The leading space separates values, and nine significant digits are enough for a float
        // to read back to the same value in the script.
        std::snprintf(text, sizeof text, " %.9g", value);
        m_out << text;
        return *this;
    }
    Dump& numbers(const float* values, int count) {
        for (int i = 0; i < count; ++i)
            number(values[i]);
        return *this;
    }
    Dump& vector(const math::float3& v) { return number(v.x).number(v.y).number(v.z); }
    // Walks the 12 floats of m.m in storage order, so the script has to reshape them the same way.
    Dump& matrix(const math::float3x4& m) { return numbers(&m.m[0][0], 12); }
    void end() { m_out << "\n"; }

    /** Writes the dump and runs the check on it, which must answer "ok". */
    void check(const char* kind) const {
        TempFolder folder;
        const std::string file = folder.write("dump.txt", m_out.str());
        const std::string answer =
            imgtest::commandOutput(std::string(ZO_PYTHON3) + " " + zotest::treePath(ZO_HGR_EXT_DIR) +
                                   "/scenegraph_check.py " + kind + " " + file);
        // Only the first two characters are compared, so a trailing newline or extra text after
        // "ok" still passes, and the whole answer is printed on failure.
        EXPECT_EQ("ok", answer.substr(0, 2)) << answer;
    }

private:
    std::ostringstream m_out;
};

// Wraps a fixed-seed mt19937, so every draw sequence, and with it every dumped sample, is the same
// on each run.
class Random {
public:
    explicit Random(unsigned seed) : m_engine(seed) {}

    float uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_engine); }
    int integer(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_engine); }
    math::float3 vector(float low, float high) {
        const float x = uniform(low, high);
        const float y = uniform(low, high);
        // x and y are drawn into locals first because the evaluation order of function arguments
        // is unspecified, and inline draws could assign values to different axes on different
        // compilers.
        return math::float3(x, y, uniform(low, high));
    }
    math::float3x3 rotation() {
        const math::float3 axis = math::normalize0(vector(-1, 1));
        // Angles are drawn from (-3.14, 3.14), so rotations cover nearly a full turn either way.
        return math::float3x3(axis, uniform(-3.14f, 3.14f));
    }
    math::float3x4 transform(float scaleLow, float scaleHigh) {
        const math::float3x3 r = rotation();
        const math::float3 t = vector(-2, 2);
        // The rotation and translation are drawn in a named order for the same reason, and the
        // third argument is a per-axis scale.
        return math::float3x4(r, t, vector(scaleLow, scaleHigh));
    }

private:
    std::mt19937 m_engine;
};

// Builds a random tree. Each node gets 1 to 3 children with random transforms, and recursion stops
// at level 5. Starting from level 1 under the root, this gives at most four levels of children.
void grow(Node* parent, int level, Random& random) {
    if (level == 5)
        return;
    const int children = random.integer(1, 3);
    for (int i = 0; i < children; ++i) {
        Node* child = named("n", parent);
        child->setTransform(random.transform(0.8f, 1.25f));
        grow(child, level + 1, random);
    }
}

} // namespace

TEST(HgrNodeExt, WorldTransformsMatchNumpyProducts) {
    Random random(31);
    Dump dump;
    for (int tree = 0; tree < 3; ++tree) {
        lang::Ptr<Node> root = named("root");
        root->setTransform(random.transform(0.8f, 1.25f));
        grow(root, 1, random);
        hgr::Camera* camera = named<hgr::Camera>("camera", root);
        lang::Ptr<FakeContext> context = new FakeContext;
        lang::Array<Node*> nodes;
        hgr::PipeSetup::getNodes(camera, nodes);
        camera->cacheTransforms(context, nodes);
        for (int i = 0; i < nodes.size(); ++i) {
            const Node* parent = nodes[i]->parent();
            // The parent's transform index, or -1 for the root, lets the script chain the parent's
            // world matrix with each local matrix.
            dump.word("node").number(i).number(parent ? parent->transformIndex() : -1);
            dump.matrix(nodes[i]->transform()).matrix(nodes[i]->worldTransform());
            // The camera's cached copy is dumped beside worldTransform so the script can check
            // that both agree with the product.
            dump.matrix(*camera->cachedTransform(nodes[i]));
            dump.end();
        }
    }
    dump.check("trees");
}

TEST(HgrFrustumExt, PlanesAndBoxTestsAgreeWithClipSpace) {
    Random random(7);
    Dump dump;
    for (int view = 0; view < 5; ++view) {
        ViewFrustum frustum;
        frustum.setHorizontalFov(random.uniform(0.5f, 2.0f));
        frustum.setFront(random.uniform(0.1f, 2.0f));
        frustum.setBack(random.uniform(50, 200));
        frustum.setAspect(random.uniform(0.5f, 2.0f));
        const math::float3x4 tm(random.rotation(), random.vector(-5, 5));
        math::float4 planes[6];
        frustum.getPlanes(tm, planes);
        dump.word("view").matrix(tm).number(frustum.horizontalFov()).number(frustum.front());
        dump.number(frustum.back()).number(frustum.aspect()).end();
        for (const math::float4& plane : planes)
            dump.word("plane").numbers(&plane.x, 4).end();
        // The sampling half-width is 20% wider than the frustum's horizontal half-angle. With a
        // fov of 1.0, the slope is tan(0.5)·1.2 ≈ 0.656.
        const float slope = std::tan(frustum.horizontalFov() / 2) * 1.2f;
        for (int i = 0; i < 2000; ++i) {
            // In view space around the frustum, so both sides of each plane are well sampled.
            const float z = random.uniform(-frustum.front(), frustum.back() * 1.1f);
            // The reach is never less than the slope, so points near z = 0 still spread sideways.
            // For example, z = 10 with slope 0.656 gives a reach of 6.56.
            const float reach = std::max(1.f, std::fabs(z)) * slope;
            const math::float3 p = tm.transform(
                math::float3(random.uniform(-reach, reach), random.uniform(-reach, reach) / frustum.aspect(), z));
            // Half-size of a tiny box around p, so both box tests effectively classify the point
            // itself.
            const math::float3 e(1e-5f, 1e-5f, 1e-5f);
            // A random starting plane index is passed to the tests. Each call gets its own
            // variable holding the same starting value.
            int aaPlane = random.integer(0, 5);
            int oPlane = aaPlane;
            const bool aa = ViewFrustum::testAABox(p - e, p + e, planes, aaPlane);
            const bool oriented =
                ViewFrustum::testOBox(math::float3x4(random.rotation(), p), e * -1, e, planes, oPlane);
            // The two booleans are written as 0 or 1 for the script to compare with its clip-space
            // result.
            dump.word("point").vector(p).number(aa).number(oriented).end();
        }
    }
    dump.check("frustum");
}

TEST(HgrNodeExt, LookAtGivesARotationTowardsTheTarget) {
    Random random(11);
    Dump dump;
    for (int i = 0; i < 50; ++i) {
        lang::Ptr<Node> parent = named("parent");
        parent->setTransform(random.transform(0.5f, 2));
        Node* node = named("node", parent);
        node->setTransform(random.transform(0.5f, 2));
        // The eye is the node's world origin taken before lookAt changes the transform.
        const math::float3 eye = node->worldTransform().transform(math::float3(0, 0, 0));
        const math::float3 target = random.vector(-10, 10);
        node->lookAt(target, math::normalize0(random.vector(-1, 1)));
        dump.word("aim").vector(eye).vector(target).matrix(node->worldTransform()).end();
    }
    dump.check("lookat");
}

TEST(HgrLightExt, AttenuationMatchesTheClosedForms) {
    Random random(5);
    Dump dump;
    lang::Ptr<hgr::Light> light = new hgr::Light;
    light->setType(hgr::Light::TYPE_SPOT);
    for (int i = 0; i < 200; ++i) {
        const float start = random.uniform(0, 50);
        light->setFarAttenStart(start);
        // The end is always 0.5 to 50 past the start, and d reaches up to 120, so samples fall
        // before the start, inside the range and beyond the end.
        light->setFarAttenEnd(start + random.uniform(0.5f, 50));
        const float d = random.uniform(0, 120);
        dump.word("distance").number(light->farAttenStart()).number(light->farAttenEnd()).number(d);
        dump.number(light->applyDistanceAtten(d)).end();

        light->setInnerCone(random.uniform(0, 1));
        // The outer cone is kept at least 0.05 wider than the inner one, and c goes slightly below
        // zero, so the shape samples include cosines outside both cones.
        light->setOuterCone(light->innerCone() + random.uniform(0.05f, 1));
        const float c = random.uniform(-0.2f, 1);
        dump.word("shape").number(light->innerConeCos()).number(light->outerConeCos()).number(c);
        dump.number(light->applyShapeAtten(c)).end();
    }
    dump.check("attenuation");
}
