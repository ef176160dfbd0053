#ifndef HGR_PIPESETUP_H
#define HGR_PIPESETUP_H

#include <hgr/LightSorter.h>
#include <hgr/Visual.h>

namespace hgr {

/** The steps that gather what a camera draws; render pipes reuse them. */
class PipeSetup {
public:
    /** Every node of the tree holding node, from its root in pre-order, disabled ones too. */
    static void getNodes(Node* node, lang::Array<Node*>& nodes);
    /** The enabled lights of nodes, in list order. */
    static void getLights(const lang::Array<Node*>& nodes, LightSorter& lights);
    /** The visuals' shaders, sorted by address, each once. */
    static void getShaders(const lang::Array<Visual*>& visuals, lang::Array<gr::Shader*>& shaders);
    /** The shaders' distinct priorities, highest first. */
    static void getPriorities(const lang::Array<gr::Shader*>& shaders, lang::Array<int>& priorities);
};

} // namespace hgr

#endif
