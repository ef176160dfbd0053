/*
 * Samples TransformAnimation and TransformAnimationSet with random keys from a fixed seed and
 * writes one line per case to a temporary file. Each line holds the case's inputs followed by the
 * engine's answer. The file covers a rotation between two keys, a position between four keys, a
 * key list under stop or repeat, and a node's rotation after two sets are blended.
 * animation_check.py then reads the file and must reply "ok" followed by the count of cases.
 */
#include "../ImageTestUtil.h"
#include "../../../zo-core/tests/TempFolder.h"
#include "TreePath.h"

#include <hgr/Node.h>
#include <hgr/TransformAnimationSet.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

using gr::VertexFormat;
using hgr::KeyframeSequence;
using hgr::TransformAnimation;
using math::float3;
using math::float4;
using math::quaternion;

namespace {

typedef TransformAnimation TA;

/** Writes numbers with every digit a float needs. */
class Dump {
public:
    explicit Dump(const std::string& file) : m_out(file) {}

    Dump& operator<<(float v) {
        char text[32];
        // Nine significant digits recover any float exactly; the leading space separates each
        // number from what came before it.
        std::snprintf(text, sizeof(text), " %.9g", v);
        m_out << text;
        return *this;
    }
    Dump& operator<<(const char* word) {
        m_out << word;
        return *this;
    }
    Dump& operator<<(const float3& v) { return *this << v.x << v.y << v.z; }
    Dump& operator<<(const float4& v) { return *this << v.x << v.y << v.z << v.w; }
    Dump& operator<<(const quaternion& q) { return *this << q.x << q.y << q.z << q.w; }
    void close() { m_out.close(); }

private:
    std::ofstream m_out;
};

std::string check(const std::string& dump) {
    return imgtest::commandOutput(ZO_PYTHON3 " " + zotest::treePath(ZO_HGR_EXT_DIR) + "/animation_check.py " + dump);
}

lang::Ptr<KeyframeSequence> sequence(int keys, VertexFormat::DataFormat format) {
    return new KeyframeSequence(keys, format);
}

} // namespace

// Rotation keys, Catmull-Rom tracks and key lists against SciPy and NumPy.
TEST(HgrTransformAnimationExt, SamplesMatchSciPyAndNumPy) {
    TempFolder folder;
    const std::string file = folder.path("samples.txt");
    Dump dump(file);
    // A fixed seed writes the same cases on every run, so a reported mismatch reproduces.
    std::mt19937 random(33);
    std::uniform_real_distribution<float> value(-5, 5), fraction(0, 1);
    int cases = 0;

    for (int i = 0; i < 40; ++i, ++cases) {
        float4 q[2];
        for (float4& k : q) {
            k = float4(value(random), value(random), value(random), value(random));
            // Divides by the Euclidean length, making each key a unit quaternion.
            k = k * (1.f / std::sqrt(k.x * k.x + k.y * k.y + k.z * k.z + k.w * k.w));
        }
        lang::Ptr<KeyframeSequence> rotations = sequence(2, VertexFormat::V4_32);
        rotations->setKeyframe(0, q[0]);
        rotations->setKeyframe(1, q[1]);
        const float u = fraction(random);
        float3 p, s;
        quaternion r;
        // Only a rotation track is given, so the rotation at u is the only output the line
        // records.
        TA(TA::STOP, nullptr, rotations, nullptr, 0, 1, 0).eval(u, &p, &r, &s);
        dump << "slerp" << q[0] << q[1] << u << r << "\n";
    }

    for (int i = 0; i < 40; ++i, ++cases) {
        lang::Ptr<KeyframeSequence> positions = sequence(4, VertexFormat::V3_32);
        float3 keys[4];
        for (int k = 0; k < 4; ++k) {
            keys[k] = float3(value(random), value(random), value(random));
            positions->setKeyframe(k, float4(keys[k], 0));
        }
        const float u = fraction(random);
        float3 p, s;
        quaternion r;
        // At rate 2 the time 0.5 + u / 2 lies between keys 1 and 2 at fraction u.
        TA(TA::STOP, positions, nullptr, nullptr, 2, 0, 0).eval((1 + u) / 2, &p, &r, &s);
        dump << "hermite" << keys[0] << keys[1] << keys[2] << keys[3] << u << p << "\n";
    }

    for (int i = 0; i < 40; ++i, ++cases) {
        lang::Ptr<TA::Float3Anim> list = new TA::Float3Anim;
        float t = 0;
        // i % 5 gives key lists of 2 to 6 keys.
        const int n = 2 + i % 5;
        for (int k = 0; k < n; ++k) {
            // The key's time goes in w; each step adds 0.1 to 1.1, so times strictly increase.
            list->keys.add(float4(value(random), value(random), value(random), t));
            t += 0.1f + fraction(random);
        }
        // Even cases stop, and odd cases repeat.
        const bool stop = i % 2 == 0;
        // Samples up to three times the list's span, so most cases fall past the last key; with t
        // = 2 times reach 6.
        const float time = fraction(random) * 3 * t;
        float3 p, s;
        quaternion r;
        TA(stop ? TA::STOP : TA::REPEAT, list, nullptr, nullptr, 1, 0, 0, t).eval(time, &p, &r, &s);
        // n is written as a float because Dump only writes floats and words; REPEAT is labelled
        // WRAP.
        dump << "interp " << (stop ? "STOP" : "WRAP") << float(n);
        for (const float4& k : list->keys)
            dump << k.w << k.x << k.y << k.z;
        dump << time << p << "\n";
    }
    // Two sets blended at 0.5 each: Slerp halfway between their rotations.
    for (int i = 0; i < 20; ++i, ++cases) {
        lang::Ptr<hgr::TransformAnimationSet> sets[2] = {new hgr::TransformAnimationSet(2),
                                                         new hgr::TransformAnimationSet(2)};
        float4 q[2];
        for (int k = 0; k < 2; ++k) {
            q[k] = float4(value(random), value(random), value(random), value(random));
            q[k] = q[k] * (1.f / std::sqrt(q[k].x * q[k].x + q[k].y * q[k].y + q[k].z * q[k].z + q[k].w * q[k].w));
            lang::Ptr<KeyframeSequence> rotations = sequence(1, VertexFormat::V4_32);
            rotations->setKeyframe(0, q[k]);
            sets[k]->put("node", new TA(TA::STOP, nullptr, rotations, nullptr, 0, 1, 0));
        }
        lang::Ptr<hgr::Node> node = new hgr::Node;
        node->setName("node");
        hgr::TransformAnimationSet* both[] = {sets[0], sets[1]};
        // Both sets are read at time 0 and each weighs 0.5.
        const float times[] = {0, 0}, weights[] = {0.5f, 0.5f};
        hgr::TransformAnimationSet::blend(both, times, weights, 2, node);
        dump << "slerp" << q[0] << q[1] << 0.5f << quaternion(node->transform().rotation()) << "\n";
    }
    dump.close();
    // 40 + 40 + 40 + 20 cases, so the expected reply is "ok 140".
    EXPECT_EQ("ok " + std::to_string(cases) + "\n", check(file));
}
