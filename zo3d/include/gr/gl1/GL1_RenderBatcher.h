#ifndef GR_GL1_RENDERBATCHER_H
#define GR_GL1_RENDERBATCHER_H

#include <gr/Image.h>
#include <gr/Shader.h>
#include <gr/gl/GL_RenderBatcher.h>
#include <lang/Ptr.h>

namespace gr {

class GL1_Context;

/**
 * The fixed-function twin of the 2D batcher: it holds its batch's image and
 * shader counted, gives the line width to the shader and draws with
 * identity world and view matrices under the projection the context loaded.
 */
class GL1_RenderBatcher : public GL_RenderBatcher {
public:
    explicit GL1_RenderBatcher(GL1_Context* context);

protected:
    void keep(Image* image, Shader* shader) override;
    void applyLineWidth(Shader* shader, int width) override;
    void applyMatrices(Shader* shader) override;

private:
    lang::Ptr<Image> m_heldImage;
    lang::Ptr<Shader> m_heldShader;
};

} // namespace gr

#endif
