// The math types against Eigen and GLM, built side by side with the same flags.

#include <math/Domain.h>
#include <math/float4x4.h>
#include <math/quaternion.h>
#include <benchmark/benchmark.h>
#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <glm/glm.hpp>
#include <cstdlib>
#include <random>
#include <vector>

using namespace math;

namespace {

// Points transformed per timed iteration, also the item count per iteration.
const int POINTS = 1000000;

// Each diagonal element is about 3 and each off-diagonal one at most 0.1 + seed, so for seed 0.1 a
// row's three off-diagonal elements sum to at most 0.6 < 3 and the matrix is invertible. Element
// [1][2] gets (7 + 6) % 11 = 2, so 0.02 + seed.
float4x4 sample4x4(float seed)
{
    float4x4 m;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = (i == j ? 3.f : 0.f) + 0.01f * static_cast<float>((i * 7 + j * 3) % 11) + seed;
    }
    return m;
}

float3x4 sample3x4(float angle) { return float3x4(float3x3(float3(1, 2, 3), angle), float3(1, -2, 0.5f)); }

// Maps m.m in place as 16 row-major floats, the same [row][col] order glm4 reads, and copies them
// into Eigen's column-major Matrix4f.
Eigen::Matrix4f eigen4(const float4x4& m) { return Eigen::Map<const Eigen::Matrix<float, 4, 4, Eigen::RowMajor>>(&m.m[0][0]); }

// Widens to float4x4 first and builds the affine transform from that 4x4 matrix.
Eigen::Affine3f eigenAffine(const float3x4& m) { return Eigen::Affine3f(eigen4(float4x4(m))); }

// glm indexes column first, so g[c][r] = m.m[r][c] keeps the same matrix, not its transpose.
glm::mat4 glm4(const float4x4& m)
{
    glm::mat4 g;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            g[c][r] = m.m[r][c];
    }
    return g;
}

// Seed 1 gives every benchmark the same million points, uniform in [-10, 10) on each axis.
std::vector<float3> points()
{
    std::mt19937 engine(1);
    std::uniform_real_distribution<float> u(-10, 10);
    std::vector<float3> p(POINTS);
    for (float3& v : p)
        v = float3(u(engine), u(engine), u(engine));
    return p;
}

} // namespace

static void BM_float4x4_multiply(benchmark::State& state)
{
    float4x4 a = sample4x4(0.1f), b = sample4x4(0.2f);
    for (auto _ : state) {
        // Marking the inputs each iteration stops the compiler from computing the constant product
        // once outside the loop.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        float4x4 c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_float4x4_multiply);

static void BM_Eigen_Matrix4f_multiply(benchmark::State& state)
{
    Eigen::Matrix4f a = eigen4(sample4x4(0.1f)), b = eigen4(sample4x4(0.2f));
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        Eigen::Matrix4f c = a * b;
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_Eigen_Matrix4f_multiply);

static void BM_glm_mat4_multiply(benchmark::State& state)
{
    glm::mat4 a = glm4(sample4x4(0.1f)), b = glm4(sample4x4(0.2f));
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        glm::mat4 c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_glm_mat4_multiply);

static void BM_float3x4_multiply(benchmark::State& state)
{
    float3x4 a = sample3x4(0.3f), b = sample3x4(1.1f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        float3x4 c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_float3x4_multiply);

static void BM_Eigen_Affine3f_multiply(benchmark::State& state)
{
    Eigen::Affine3f a = eigenAffine(sample3x4(0.3f)), b = eigenAffine(sample3x4(1.1f));
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        Eigen::Affine3f c = a * b;
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_Eigen_Affine3f_multiply);

static void BM_float3x4_transform_points(benchmark::State& state)
{
    const float3x4 m = sample3x4(0.7f);
    const std::vector<float3> in = points();
    std::vector<float3> out(in.size());
    for (auto _ : state) {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = m.transform(in[i]);
        benchmark::DoNotOptimize(out.data());
        // ClobberMemory makes all stores into out count as observed, so the loop body is not
        // removed.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_float3x4_transform_points)->Unit(benchmark::kMillisecond);

static void BM_Eigen_Affine3f_transform_points(benchmark::State& state)
{
    const Eigen::Affine3f m = eigenAffine(sample3x4(0.7f));
    const std::vector<float3> p = points();
    std::vector<Eigen::Vector3f> in(p.size()), out(p.size());
    // Conversion to Eigen vectors happens before the timed loop.
    for (size_t i = 0; i < p.size(); ++i)
        in[i] = Eigen::Vector3f(p[i].x, p[i].y, p[i].z);
    for (auto _ : state) {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = m * in[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_Eigen_Affine3f_transform_points)->Unit(benchmark::kMillisecond);

static void BM_glm_mat4_transform_points(benchmark::State& state)
{
    const glm::mat4 m = glm4(float4x4(sample3x4(0.7f)));
    const std::vector<float3> p = points();
    std::vector<glm::vec3> in(p.size()), out(p.size());
    for (size_t i = 0; i < p.size(); ++i)
        in[i] = glm::vec3(p[i].x, p[i].y, p[i].z);
    for (auto _ : state) {
        for (size_t i = 0; i < in.size(); ++i)
            out[i] = glm::vec3(m * glm::vec4(in[i], 1.f));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_glm_mat4_transform_points)->Unit(benchmark::kMillisecond);

static void BM_float4x4_inverse(benchmark::State& state)
{
    float4x4 a = sample4x4(0.1f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        float4x4 b = a.inverse();
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_float4x4_inverse);

static void BM_Eigen_Matrix4f_inverse(benchmark::State& state)
{
    Eigen::Matrix4f a = eigen4(sample4x4(0.1f));
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.data());
        Eigen::Matrix4f b = a.inverse();
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_Eigen_Matrix4f_inverse);

static void BM_glm_mat4_inverse(benchmark::State& state)
{
    glm::mat4 a = glm4(sample4x4(0.1f));
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        glm::mat4 b = glm::inverse(a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_glm_mat4_inverse);

static void BM_quaternion_slerp(benchmark::State& state)
{
    // Both quaternions are close to unit length: 0.01 + 0.04 + 0.09 + 0.859 is about 0.999 for a.
    quaternion a(0.1f, 0.2f, 0.3f, 0.927f), b(-0.3f, 0.5f, 0.1f, 0.806f);
    float t = 0.37f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(t);
        quaternion c = a.slerp(t, b);
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_quaternion_slerp);

static void BM_Eigen_Quaternionf_slerp(benchmark::State& state)
{
    // Eigen's constructor takes w first, so these are the same four numbers with 0.927 and 0.806
    // moved to the front.
    Eigen::Quaternionf a(0.927f, 0.1f, 0.2f, 0.3f), b(0.806f, -0.3f, 0.5f, 0.1f);
    float t = 0.37f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.coeffs().data());
        benchmark::DoNotOptimize(t);
        Eigen::Quaternionf c = a.slerp(t, b);
        benchmark::DoNotOptimize(c.coeffs().data());
    }
}
BENCHMARK(BM_Eigen_Quaternionf_slerp);

static void BM_Domain_box(benchmark::State& state)
{
    Domain d;
    d.setBox(float3(-1, -2, -3), float3(4, 5, 6));
    // Reseeding gives each sampler benchmark the same rand() sequence.
    std::srand(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(d.getRandomFloat3());
}
BENCHMARK(BM_Domain_box);

static void BM_Domain_sphere(benchmark::State& state)
{
    Domain d;
    d.setSphere(float3(1, 2, 3), 0.5f, 2.f);
    std::srand(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(d.getRandomFloat3());
}
BENCHMARK(BM_Domain_sphere);

/** The floor under both samplers: their three rand() calls. */
static void BM_rand_three_draws(benchmark::State& state)
{
    std::srand(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::rand());
        benchmark::DoNotOptimize(std::rand());
        benchmark::DoNotOptimize(std::rand());
    }
}
BENCHMARK(BM_rand_three_draws);

BENCHMARK_MAIN();
