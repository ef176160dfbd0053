// A camera's whole draw of large trees, and its box tests, beside the same
// work written flat over std::vector with glm: a lower bound that gathers no
// tree, keeps no statistics and calls no visual.

#include "FakeContext.h"

#include <hgr/Camera.h>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

/** A boxed visual with one shader that draws nothing. */
class BoxVisual : public hgr::Visual {
public:
    // The box spans -0.5 to 0.5 on each axis, so its half diagonal is sqrt(0.75), about 0.866; the
    // radius of 0.9 encloses all eight corners.
    explicit BoxVisual(gr::Shader* shader) : m_shader(shader) {
        setBoundBox(math::float3(-0.5f, -0.5f, -0.5f), math::float3(0.5f, 0.5f, 0.5f));
        setBoundRadius(0.9f);
    }
    Node* clone() const override { return new BoxVisual(*this); }
    // The only work is keeping this pointer observable, so a timed camera render measures the
    // traversal and culling around each visual rather than any drawing.
    void render(gr::Context*, hgr::Camera*, int) override { benchmark::DoNotOptimize(this); }
    void getShaders(lang::Array<gr::Shader*>& shaders) override { shaders.add(m_shader); }
    // Empty, so it leaves the box and radius set in the constructor as they are.
    void computeBound() override {}

private:
    gr::Shader* m_shader;
};

/** n nodes, eight children each, every other one a visual, spread in front of and behind the camera. */
struct Scene {
    lang::Ptr<FakeContext> context = new FakeContext;
    lang::Ptr<FakeShader> shader = new FakeShader;
    lang::Ptr<hgr::Node> root = new hgr::Node;
    hgr::Camera* camera = new hgr::Camera;
    // The flat copy for the peer: parent index (or -1) and local transform of each node.
    std::vector<int> parents;
    // Indexed like parents: entry i is node i's translation-only local matrix, and entry 0 is the
    // identity for the root.
    std::vector<glm::mat4> locals;
    // Marks which flat entries are BoxVisuals; only these are box-tested by the peer.
    std::vector<bool> visual;

    // Node i's parent is (i - 1) / 8: nodes 1 to 8 hang under the root, 9 to 16 under node 1, and
    // so on. Because a parent index is always below its child's, a single forward pass can compose
    // world transforms. Even indices from 2 upward are visuals, so n = 10000 gives 4999 of them
    // and the root is never one.
    explicit Scene(int n) {
        // The fixed seed builds the same tree for both the camera run and the flat peer.
        std::mt19937 random(1);
        std::uniform_real_distribution<float> spread(-30, 30);
        // The camera is linked under the root but is not entered in the flat arrays, so the peer's
        // node indices start at the root.
        camera->linkTo(root);
        std::vector<hgr::Node*> nodes{root};
        parents.push_back(-1);
        locals.emplace_back(1.f);
        visual.push_back(false);
        for (int i = 1; i < n; ++i) {
            const bool isVisual = i % 2 == 0;
            hgr::Node* node = isVisual ? new BoxVisual(shader) : new hgr::Node;
            const int parent = (i - 1) / 8;
            // Each axis offset falls in -3.75 to 3.75 relative to the parent, and these offsets
            // add up with depth.
            const math::float3 t(spread(random) / 8, spread(random) / 8, spread(random) / 8);
            node->setPosition(t);
            // nodes[parent] already exists because parent < i.
            node->linkTo(nodes[size_t(parent)]);
            nodes.push_back(node);
            parents.push_back(parent);
            glm::mat4 local(1.f);
            // In glm's column-major layout, column 3 holds the translation.
            local[3] = glm::vec4(t.x, t.y, t.z, 1);
            locals.push_back(local);
            visual.push_back(isVisual);
        }
    }
};

void CameraRender(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    for (auto _ : state)
        scene.camera->render(scene.context);
    // This reads the statistics left by the last timed render.
    state.counters["visible"] = scene.camera->statistics().renderedVisuals;
}
BENCHMARK(CameraRender)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

/** The six planes of the default frustum at the origin. */
struct DefaultPlanes {
    math::float4 p[6];

    // An identity transform places the default frustum at the origin, which matches the
    // untransformed boxes of the peer tests.
    DefaultPlanes() { hgr::ViewFrustum().getPlanes(math::float3x4(1), p); }
};

/** The same planes as glm vectors. */
std::vector<glm::vec4> glmPlanes() {
    const DefaultPlanes planes;
    std::vector<glm::vec4> out;
    for (int i = 0; i < 6; ++i)
        out.emplace_back(planes.p[i].x, planes.p[i].y, planes.p[i].z, planes.p[i].w);
    return out;
}

/** The oriented box test of a unit box under m, in glm. */
bool glmOBoxVisible(const glm::mat4& m, const glm::vec3& half, const std::vector<glm::vec4>& planes) {
    // The box's world edges are the matrix columns scaled by the half extents; column 3 is its
    // centre.
    const glm::vec3 axes[3] = {glm::vec3(m[0]) * half.x, glm::vec3(m[1]) * half.y, glm::vec3(m[2]) * half.z};
    const glm::vec3 centre(m[3]);
    for (const glm::vec4& plane : planes) {
        const glm::vec3 n(plane);
        // For each axis this steps to the corner lying least far along the plane normal: it
        // subtracts the axis when its dot with n is positive and adds it when negative.
        glm::vec3 nearest = centre;
        for (const glm::vec3& axis : axes)
            nearest -= std::signbit(glm::dot(n, axis)) ? -axis : axis;
        // A positive distance counts as outside. If even the nearest corner is outside one plane,
        // the whole box is, and the remaining planes are skipped.
        if (glm::dot(n, nearest) + plane.w > 0)
            return false;
    }
    return true;
}

void FlatGlmPeer(benchmark::State& state) {
    Scene scene(int(state.range(0)));
    const std::vector<glm::vec4> planes = glmPlanes();
    // Allocated once outside the timing and overwritten on every pass.
    std::vector<glm::mat4> worlds(scene.locals.size());
    std::vector<std::pair<float, int>> keys;
    for (auto _ : state) {
        for (size_t i = 0; i < worlds.size(); ++i)
            worlds[i] = scene.parents[i] < 0 ? scene.locals[i] : worlds[size_t(scene.parents[i])] * scene.locals[i];
        keys.clear();
        for (size_t i = 0; i < worlds.size(); ++i) {
            // The box is tested with the BoxVisual's 0.5 half extents, and no bound radius is
            // checked first.
            if (scene.visual[i] && glmOBoxVisible(worlds[i], glm::vec3(0.5f), planes))
                keys.emplace_back(worlds[i][3].z, int(i));
        }
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    // The count comes from the last timed pass, to compare with the camera's visible count.
    state.counters["visible"] = double(keys.size());
}
BENCHMARK(FlatGlmPeer)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

constexpr int BOXES = 1000000;

/** Box centres in and around the default view. */
std::vector<math::float3> centres() {
    // A different seed from the scene, spreading a million centres over -50 to 50 on each axis.
    std::mt19937 random(2);
    std::uniform_real_distribution<float> spread(-50, 50);
    std::vector<math::float3> out;
    for (int i = 0; i < BOXES; ++i)
        out.emplace_back(spread(random), spread(random), spread(random));
    return out;
}

void TestAABox(benchmark::State& state) {
    const std::vector<math::float3> boxes = centres();
    const DefaultPlanes planes;
    const math::float3 half(0.5f, 0.5f, 0.5f);
    for (auto _ : state) {
        int visible = 0;
        // Starts at 0 on each timed pass and is handed to every box test in that pass.
        int lastPlane = 0;
        for (const math::float3& c : boxes)
            visible += hgr::ViewFrustum::testAABox(c - half, c + half, planes.p, lastPlane);
        benchmark::DoNotOptimize(visible);
    }
    // Throughput is reported per box, a million per pass.
    state.SetItemsProcessed(state.iterations() * BOXES);
}
BENCHMARK(TestAABox)->Unit(benchmark::kMillisecond);

void TestAABoxGlmPeer(benchmark::State& state) {
    std::vector<glm::vec3> boxes;
    for (const math::float3& c : centres())
        boxes.emplace_back(c.x, c.y, c.z);
    const std::vector<glm::vec4> planes = glmPlanes();
    const glm::vec3 half(0.5f);
    for (auto _ : state) {
        int visible = 0;
        for (const glm::vec3& c : boxes) {
            bool inside = true;
            for (const glm::vec4& plane : planes) {
                const glm::vec3 n(plane);
                // Subtracting half on each axis where the normal is positive, and adding it where
                // negative, picks the corner least far along the normal. This is glmOBoxVisible
                // with the box axes equal to the world axes.
                const glm::vec3 corner = c - glm::vec3(std::signbit(n.x) ? -half.x : half.x,
                                                       std::signbit(n.y) ? -half.y : half.y,
                                                       std::signbit(n.z) ? -half.z : half.z);
                // The same outside rule as the oriented test: one failing plane rejects the box.
                // Plane order is fixed here, with no remembered plane.
                if (glm::dot(n, corner) + plane.w > 0) {
                    inside = false;
                    break;
                }
            }
            // The bool adds 0 or 1.
            visible += inside;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * BOXES);
}
BENCHMARK(TestAABoxGlmPeer)->Unit(benchmark::kMillisecond);

void TestOBox(benchmark::State& state) {
    // Every box shares one orientation, built from the y axis and 0.5. The peer below builds a
    // turn of 0.5 radians about y by hand.
    const math::float3x3 turn(math::float3(0, 1, 0), 0.5f);
    std::vector<math::float3x4> boxes;
    for (const math::float3& centre : centres())
        boxes.emplace_back(turn, centre);
    const DefaultPlanes planes;
    const math::float3 half(0.5f, 0.5f, 0.5f);
    for (auto _ : state) {
        int visible = 0;
        int lastPlane = 0;
        for (const math::float3x4& tm : boxes)
            visible += hgr::ViewFrustum::testOBox(tm, half * -1, half, planes.p, lastPlane);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * BOXES);
}
BENCHMARK(TestOBox)->Unit(benchmark::kMillisecond);

void TestOBoxGlmPeer(benchmark::State& state) {
    const std::vector<glm::vec4> planes = glmPlanes();
    const float s = std::sin(0.5f);
    const float c = std::cos(0.5f);
    glm::mat4 turn(1.f);
    // Columns 0 and 2 of a rotation about y by 0.5 radians: with c ≈ 0.878 and s ≈ 0.479, x maps
    // to (0.878, 0, -0.479).
    turn[0] = glm::vec4(c, 0, -s, 0);
    turn[2] = glm::vec4(s, 0, c, 0);
    std::vector<glm::mat4> boxes;
    for (const math::float3& centre : centres()) {
        boxes.push_back(turn);
        // Column 3 carries the box centre as translation.
        boxes.back()[3] = glm::vec4(centre.x, centre.y, centre.z, 1);
    }
    for (auto _ : state) {
        int visible = 0;
        for (const glm::mat4& m : boxes)
            visible += glmOBoxVisible(m, glm::vec3(0.5f), planes);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * BOXES);
}
BENCHMARK(TestOBoxGlmPeer)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
