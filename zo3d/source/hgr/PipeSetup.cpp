/*
 * Gathers what a pipe needs to render one camera's view: every node of the camera's tree, the
 * enabled lights, the visuals left after culling, their distinct shaders and the distinct shader
 * priorities. Each step feeds the next, so setup() runs them in a fixed order. m_setupFrame
 * records the context's present count at which the lists were last built.
 */
#include <hgr/PipeSetup.h>

#include <gr/Shader.h>
#include <hgr/Camera.h>

#include <algorithm>
#include <functional>

namespace hgr {

namespace {

/** Drops the repeats of a sorted array. */
template <class T>
void removeRepeats(lang::Array<T>& items) {
    // std::unique only collapses adjacent equal items toward the front, so the array must already
    // be sorted; resize then drops the leftover tail. For example, [3, 3, 1, 1] becomes [3, 1].
    items.resize(int(std::unique(items.begin(), items.end()) - items.begin()));
}

} // namespace

// A frame of -1 means setup() has not run yet.
PipeSetup::PipeSetup(gr::Context* context) : m_setupFrame(-1), m_context(context) {}

void PipeSetup::setTechnique(const char* name) {
    for (gr::Shader* shader : m_shaders)
        shader->setTechnique(name);
}

void PipeSetup::setup(Camera* camera) {
    // No mirroring here, unlike the camera's own render.
    const Camera::AdjustedFov adjusted(camera, m_context);
    // Order matters here: the shaders come from the culled visuals, and the priorities come from
    // those shaders.
    getNodes(camera, m_nodes);
    getLights(m_nodes, m_lightSorter);
    camera->cacheTransforms(m_context, m_nodes);
    camera->cullVisuals(m_nodes, m_visuals);
    getShaders(m_visuals, m_shaders);
    getPriorities(m_shaders, m_priorities);
    m_setupFrame = m_context->presentCount();
}

void PipeSetup::getNodes(Node* node, lang::Array<Node*>& nodes) {
    nodes.clear();
    Node* root = node->root();
    // Pre-order walk over the whole tree, starting at the root even when the camera sits deep
    // inside it.
    for (Node* n = root; n; n = n->next(root))
        nodes.add(n);
}

void PipeSetup::getLights(const lang::Array<Node*>& nodes, LightSorter& lights) {
    lights.removeLights();
    for (Node* node : nodes) {
        if (node->classId() == Node::NODE_LIGHT && node->enabled())
            lights.addLight(static_cast<Light*>(node));
    }
}

void PipeSetup::getShaders(const lang::Array<Visual*>& visuals, lang::Array<gr::Shader*>& shaders) {
    shaders.clear();
    for (Visual* visual : visuals)
        visual->getShaders(shaders);
    // Sorted by address so that a shader shared by several visuals appears only once after
    // removeRepeats.
    std::sort(shaders.begin(), shaders.end(), std::less<gr::Shader*>());
    removeRepeats(shaders);
}

void PipeSetup::getPriorities(const lang::Array<gr::Shader*>& shaders, lang::Array<int>& priorities) {
    priorities.clear();
    for (gr::Shader* shader : shaders)
        priorities.add(shader->priority());
    // Descending order, so the highest priority comes first.
    std::sort(priorities.begin(), priorities.end(), std::greater<int>());
    removeRepeats(priorities);
}

} // namespace hgr
