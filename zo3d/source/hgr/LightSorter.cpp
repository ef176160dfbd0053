/*
 * Keeps a snapshot of the enabled lights in a node tree, with their world positions, and returns
 * them ordered by distance from a point. Positions are taken when the lights are collected, so a
 * light moved later is sorted by its old position until collectLights runs again.
 */
#include <hgr/LightSorter.h>

#include "VectorOps.h"

#include <algorithm>

namespace hgr {

void LightSorter::removeLights() {
    m_lights.clear();
    m_lightData.clear();
    m_sortValues.clear();
}

void LightSorter::addLight(Light* light) {
    const math::float3x4 world = light->worldTransform();
    LightData data;
    data.light = light;
    data.position = column(world, 3);
    m_lightData.add(data);
}

void LightSorter::collectLights(Node* root) {
    removeLights();
    for (Node* node = root; node; node = node->next(root)) {
        if (node->classId() == Node::NODE_LIGHT && node->enabled())
            addLight(static_cast<Light*>(node));
    }
}

// The returned array is a member that the next call overwrites. Its length is maxCount capped by
// the number of lights, and zero for a negative maxCount.
const lang::Array<Light*>& LightSorter::getLightsByDistance(const math::float3& point, int maxCount) {
    m_sortValues.clear();
    for (LightData& data : m_lightData) {
        const math::float3 d = data.position - point;
        data.distanceSquared = dot(d, d);
        LightSortValue value;
        value.data = &data;
        m_sortValues.add(value);
    }
    std::sort(m_sortValues.begin(), m_sortValues.end());
    m_lights.resize(std::max(0, std::min(m_lightData.size(), maxCount)));
    for (int i = 0; i < m_lights.size(); ++i)
        m_lights[i] = m_sortValues[i].data->light;
    return m_lights;
}

} // namespace hgr
