#ifndef HGR_PIPE_H
#define HGR_PIPE_H

#include <hgr/PipeSetup.h>
#include <lang/Object.h>
#include <lang/Ptr.h>

namespace gr {
class Context;
class Primitive;
class Shader;
class Texture;
} // namespace gr

namespace hgr {

class Camera;
class Scene;

/** Draws a prepared view of a scene, maybe through off-screen targets. */
class Pipe : public lang::Object {
public:
    explicit Pipe(PipeSetup* setup) : m_setup(setup) {}

    PipeSetup* setup() const { return m_setup; }

    virtual void render(gr::Texture* target, gr::Context* context, Scene* scene, Camera* camera) = 0;

    /** Draws primitive in every pass of shader, texture (when given) as its BASEMAP. */
    static void renderOverlay(gr::Primitive* primitive, gr::Shader* shader, gr::Texture* texture);
    /** A textured quad covering the whole target, for targets of width x height pixels. */
    static lang::Ptr<gr::Primitive> createOverlayPrimitive(gr::Context* context, int width, int height);

private:
    lang::Ptr<PipeSetup> m_setup;
};

} // namespace hgr

#endif
