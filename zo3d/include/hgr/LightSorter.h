#ifndef HGR_LIGHTSORTER_H
#define HGR_LIGHTSORTER_H

#include <hgr/Light.h>
#include <lang/Array.h>

namespace hgr {

/**
 * The enabled lights of a tree, handed out nearest first. Positions are
 * snapshots taken when a light is added: a light moved afterwards sorts by
 * its old place until it is collected again.
 */
class LightSorter {
public:
    struct LightData {
        float distanceSquared = 0;
        lang::Ptr<Light> light;
        math::float3 position{0, 0, 0};
    };

    struct LightSortValue {
        LightData* data = nullptr;

        bool operator<(const LightSortValue& other) const {
            return data->distanceSquared < other.data->distanceSquared;
        }
    };

    void removeLights();
    /** Keeps the light and its world position at this moment. */
    void addLight(Light* light);
    /** The lights of root's subtree whose own enabled bit is set; a null root gives none. */
    void collectLights(Node* root);
    /** The maxCount nearest lights to point, nearest first; valid until the next call. */
    const lang::Array<Light*>& getLightsByDistance(const math::float3& point, int maxCount);

    int lightCount() const { return m_lightData.size(); }

private:
    lang::Array<Light*> m_lights;
    lang::Array<LightData> m_lightData;
    lang::Array<LightSortValue> m_sortValues;
};

} // namespace hgr

#endif
