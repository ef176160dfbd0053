#ifndef ZO_TESTS_HGR_SCENEGRAPHTESTUTIL_H
#define ZO_TESTS_HGR_SCENEGRAPHTESTUTIL_H

// Tree building and comparisons shared by the scene-graph tests.

#include "../../../zo-core/tests/MathTestUtil.h"

#include <hgr/Node.h>

#include <string>
#include <vector>

namespace scenetest {

/** A new node of type T named name, linked as first child of parent when one is given. */
template <class T = hgr::Node>
T* named(const char* name, hgr::Node* parent = nullptr) {
    T* node = new T;
    node->setName(name);
    if (parent)
        node->linkTo(parent);
    return node;
}

/** The names of a walk with next(root) from start. */
inline std::vector<std::string> walk(const hgr::Node* start, const hgr::Node* root) {
    std::vector<std::string> out;
    for (const hgr::Node* node = start; node; node = node->next(root))
        out.push_back(node->name().c_str());
    return out;
}

/** The names of parent's children in sibling order. */
inline std::vector<std::string> names(const hgr::Node* parent) {
    std::vector<std::string> out;
    for (const hgr::Node* node = parent->firstChild(); node; node = node->nextSibling())
        out.push_back(node->name().c_str());
    return out;
}

inline void expectNear(const math::float3& expected, const math::float3& actual, float tol = 1e-5f) {
    EXPECT_TRUE(mathtest::near3(actual, expected, tol));
}

template <class M>
void expectNear(const M& expected, const M& actual, float tol = 1e-5f) {
    EXPECT_TRUE(mathtest::nearM(actual.m, expected.m, tol));
}

} // namespace scenetest

#endif
