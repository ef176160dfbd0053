#ifndef GR_GL1_CONTEXT_H
#define GR_GL1_CONTEXT_H

#include <gr/BackEndContext.h>
#include <gr/Context.h>
#include <lang/Array.h>
#include <lang/Ptr.h>

namespace gr {

class GL1_Shader;

/**
 * The rendering device on the fixed-function pipeline of OpenGL 1.3 and
 * later. Its shaders are clones of named templates; they hand it the world
 * and view matrices, which it combines and loads as the model-view matrix.
 * State changes go through the process-wide GL1_State mirror.
 */
class GL1_Context : public Context, public BackEndContext {
public:
    GL1_Context();

    /**
     * The model-view matrix for positions stored scaled by s and offset by
     * (bx, by, bz) = scaleBias (x, y, z, w): the upper 3x3 of m times s, and
     * the translation moved by m's upper 3x3 applied to the bias.
     */
    static math::float4x4 scaleBiased(const math::float4x4& m, const math::float4& scaleBias);

    void setWorldMatrix(const math::float4x4& world);
    void setViewMatrix(const math::float4x4& view);
    const math::float4x4& worldMatrix() const { return m_worldMatrix; }
    /** Loads the view alone as the OpenGL model-view matrix. */
    void applyViewMatrix();
    /** Loads view * world adjusted by scaleBias; the product is computed again only after a change. */
    void applyModelViewMatrix(const math::float4& scaleBias);

    /** Keeps a counted reference; createShader clones the first template of a name. */
    void addShaderTemplate(GL1_Shader* shader);
    void removeShaderTemplates();
    const lang::Array<lang::Ptr<GL1_Shader>>& shaderTemplates() const { return m_shaderTemplates; }

    PlatformType platform() const override { return PLATFORM_GL1; }

    // BackEndContext: the sort inputs of primitives
    void setSortWorldTransform(const math::float4x4&) override {}
    void setSortCameraPosition(const math::float4& position) override { m_sortCameraPosition = position; }
    void setSortBones(math::float4x4* const*, int) override {}
    const math::float4& getSortCameraPosition() const override { return m_sortCameraPosition; }
    /** Primitives sort with the current world matrix. */
    const math::float4x4& getSortWorldTransform() const override { return m_worldMatrix; }
    const math::float4x4* getSortBones() const override { return nullptr; }
    int getSortBoneCount() const override { return 0; }

private:
    lang::Array<lang::Ptr<GL1_Shader>> m_shaderTemplates;
    math::float4x4 m_worldMatrix;
    math::float4x4 m_viewMatrix;
    math::float4x4 m_modelViewMatrix;
    bool m_matricesDirty;
    math::float4 m_sortCameraPosition;
};

} // namespace gr

#endif
