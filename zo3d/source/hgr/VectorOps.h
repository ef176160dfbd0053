#ifndef HGR_VECTOROPS_H
#define HGR_VECTOROPS_H

// Vector helpers the scene-graph sources share; not part of the interface.

#include <math/float3x4.h>

#include <algorithm>
#include <cmath>

namespace hgr {

inline float dot(const math::float3& a, const math::float3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

inline float length(const math::float3& v) {
    return std::sqrt(dot(v, v));
}

inline math::float3 minimum(const math::float3& a, const math::float3& b) {
    return math::float3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

inline math::float3 maximum(const math::float3& a, const math::float3& b) {
    return math::float3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

/** Column c of tm: an axis for 0-2, the translation for 3. */
inline math::float3 column(const math::float3x4& tm, int c) {
    return math::float3(tm.m[0][c], tm.m[1][c], tm.m[2][c]);
}

} // namespace hgr

#endif
