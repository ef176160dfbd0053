#ifndef HGR_PIPESETUP_H
#define HGR_PIPESETUP_H

#include <gr/Context.h>
#include <hgr/LightSorter.h>
#include <hgr/Visual.h>
#include <lang/Object.h>
#include <lang/Ptr.h>

#include <cstdint>

namespace hgr {

class Camera;

/**
 * A camera's view gathered once per frame (nodes, lights, visible visuals,
 * shaders and priorities, as the camera's own render gathers them) for any
 * number of render pipes. Also the steps themselves, which the camera shares.
 */
class PipeSetup : public lang::Object {
public:
    explicit PipeSetup(gr::Context* context);

    gr::Context* context() const { return m_context; }
    /** True when setup ran in the context's current frame (no present() since). */
    bool valid() const { return m_setupFrame == m_context->presentCount(); }
    /** Selects the technique on every gathered shader. */
    void setTechnique(const char* name);
    /** Gathers the camera's tree, its angle adjusted for the context meanwhile. */
    virtual void setup(Camera* camera);

    const lang::Array<Node*>& nodes() const { return m_nodes; }
    const lang::Array<Visual*>& visuals() const { return m_visuals; }
    LightSorter* lightSorter() { return &m_lightSorter; }
    const lang::Array<gr::Shader*>& shaders() const { return m_shaders; }
    const lang::Array<int>& priorities() const { return m_priorities; }

    /** Every node of the tree holding node, from its root in pre-order, disabled ones too. */
    static void getNodes(Node* node, lang::Array<Node*>& nodes);
    /** The enabled lights of nodes, in list order. */
    static void getLights(const lang::Array<Node*>& nodes, LightSorter& lights);
    /** The visuals' shaders, sorted by address, each once. */
    static void getShaders(const lang::Array<Visual*>& visuals, lang::Array<gr::Shader*>& shaders);
    /** The shaders' distinct priorities, highest first. */
    static void getPriorities(const lang::Array<gr::Shader*>& shaders, lang::Array<int>& priorities);

private:
    lang::Array<Node*> m_nodes;
    lang::Array<Visual*> m_visuals;
    LightSorter m_lightSorter;
    lang::Array<gr::Shader*> m_shaders;
    lang::Array<int> m_priorities;
    // The context's present count at the last setup; statistics resets leave it alone.
    int64_t m_setupFrame;
    lang::Ptr<gr::Context> m_context;
};

} // namespace hgr

#endif
