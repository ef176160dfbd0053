#include <hgr/PipeSetup.h>

#include <gr/Shader.h>

#include <algorithm>
#include <functional>

namespace hgr {

namespace {

/** Drops the repeats of a sorted array. */
template <class T>
void removeRepeats(lang::Array<T>& items) {
    items.resize(int(std::unique(items.begin(), items.end()) - items.begin()));
}

} // namespace

void PipeSetup::getNodes(Node* node, lang::Array<Node*>& nodes) {
    nodes.clear();
    Node* root = node->root();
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
    std::sort(shaders.begin(), shaders.end(), std::less<gr::Shader*>());
    removeRepeats(shaders);
}

void PipeSetup::getPriorities(const lang::Array<gr::Shader*>& shaders, lang::Array<int>& priorities) {
    priorities.clear();
    for (gr::Shader* shader : shaders)
        priorities.add(shader->priority());
    std::sort(priorities.begin(), priorities.end(), std::greater<int>());
    removeRepeats(priorities);
}

} // namespace hgr
