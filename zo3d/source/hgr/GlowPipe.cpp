/*
 * A post-processing pipe that adds a blurred, trailing glow to a frame. Each render draws the
 * scene's GLOW technique into an offscreen target and blurs it horizontally, then vertically. It
 * then mixes the blurred image with the previous frame's trail and adds that trail onto the output
 * target. The constructor creates the SIZE by SIZE intermediate targets, the effect shaders and
 * the overlay once.
 */
#include <hgr/GlowPipe.h>

#include <gr/Context.h>
#include <gr/GraphicsException.h>
#include <gr/SurfaceFormat.h>
#include <hgr/Camera.h>
#include <io/PathName.h>

namespace hgr {

namespace {

lang::Ptr<gr::Texture> renderTarget(gr::Context* context) {
    const int usageRenderTarget = 8;
    return context->createTexture(GlowPipe::SIZE, GlowPipe::SIZE, 0, gr::SurfaceFormat(gr::SurfaceFormat::A8R8G8B8),
                                  nullptr, usageRenderTarget);
}

/** From the context's shader folder, so the working directory never decides. */
lang::Ptr<gr::Shader> effect(gr::Context* context, const char* name) {
    return context->createShader(io::PathName(context->shaderPath(), name).toString(), 0);
}

} // namespace

// Rejects the GL1 platform with a GraphicsException before creating any target or shader.
GlowPipe::GlowPipe(PipeSetup* setup) : Pipe(setup), m_historyCleared(false) {
    gr::Context* context = setup->context();
    // Its templates have no techniques to glow with and nothing to blur with.
    if (context->platform() == gr::Context::PLATFORM_GL1)
        lang::throwError(gr::GraphicsException(
            lang::Format("The glow pipe needs effect shaders, which the {0} back end does not have",
                         context->platformString())));
    m_glowTarget = renderTarget(context);
    m_blurHTarget = renderTarget(context);
    m_blurVTarget = renderTarget(context);
    m_trailHistory = renderTarget(context);
    m_trailTarget = renderTarget(context);
    m_addShader = effect(context, "pp-add");
    m_trailShader = effect(context, "pp-trail");
    m_mulaShader = effect(context, "pp-mula");
    m_blurHShader = effect(context, "pp-blurh");
    m_blurVShader = effect(context, "pp-blurv");
    m_overlay = createOverlayPrimitive(context, SIZE, SIZE);
}

void GlowPipe::render(gr::Texture* target, gr::Context* context, Scene*, Camera* camera) {
    PipeSetup* prepared = setup();
    context->setRenderTarget(m_glowTarget);
    context->clear(0, true, true, true);
    prepared->setTechnique("GLOW");
    camera->render(context, -1, 100, prepared->visuals(), prepared->priorities(), prepared->lightSorter());

    context->setRenderTarget(m_blurHTarget);
    renderOverlay(m_overlay, m_blurHShader, m_glowTarget);
    context->setRenderTarget(m_blurVTarget);
    renderOverlay(m_overlay, m_blurVShader, m_blurHTarget);

    // The history texture starts with undefined contents, so it is cleared once before the first
    // trail mix.
    if (!m_historyCleared) {
        context->setRenderTarget(m_trailHistory);
        context->clear(0, true, false, false);
        m_historyCleared = true;
    }
    context->setRenderTarget(m_trailTarget);
    m_trailShader->setTexture("BASEMAP1", m_blurVTarget);
    m_trailShader->setTexture("BASEMAP2", m_trailHistory);
    // The overlay is drawn with no texture argument because the trail shader's two inputs are
    // bound through setTexture just above.
    renderOverlay(m_overlay, m_trailShader, nullptr);

    context->setRenderTarget(target);
    renderOverlay(m_overlay, m_addShader, m_trailTarget);

    // This frame's trail is the next frame's history.
    const lang::Ptr<gr::Texture> history = m_trailHistory;
    m_trailHistory = m_trailTarget;
    m_trailTarget = history;
}

} // namespace hgr
