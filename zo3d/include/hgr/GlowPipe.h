#ifndef HGR_GLOWPIPE_H
#define HGR_GLOWPIPE_H

#include <gr/Primitive.h>
#include <gr/Shader.h>
#include <gr/Texture.h>
#include <hgr/Pipe.h>

namespace hgr {

/**
 * Adds a glow onto the target: the scene's GLOW technique drawn off-screen,
 * blurred both ways, blended with the last frame's trail and added on.
 */
class GlowPipe : public Pipe {
public:
    static const int SIZE = 256;

    /**
     * Creates the five targets, the effects (from the context's shader folder) and the overlay.
     * @exception gr::GraphicsException on the fixed-function back end, which has no effects.
     */
    explicit GlowPipe(PipeSetup* setup);

    gr::Texture* glowTarget() const { return m_glowTarget; }
    gr::Texture* trailTarget() const { return m_trailTarget; }
    gr::Texture* trailHistory() const { return m_trailHistory; }

    /** Draws only the glow; the scene is not used. */
    void render(gr::Texture* target, gr::Context* context, Scene* scene, Camera* camera) override;

private:
    lang::Ptr<gr::Texture> m_glowTarget;
    lang::Ptr<gr::Texture> m_blurHTarget;
    lang::Ptr<gr::Texture> m_trailTarget;
    lang::Ptr<gr::Texture> m_blurVTarget;
    lang::Ptr<gr::Texture> m_trailHistory;
    lang::Ptr<gr::Shader> m_addShader;
    lang::Ptr<gr::Shader> m_trailShader;
    lang::Ptr<gr::Shader> m_mulaShader;
    lang::Ptr<gr::Shader> m_blurHShader;
    lang::Ptr<gr::Shader> m_blurVShader;
    lang::Ptr<gr::Primitive> m_overlay;
    // New targets hold the back end's fill colour, which the first trail would blend in.
    bool m_historyCleared;
};

} // namespace hgr

#endif
