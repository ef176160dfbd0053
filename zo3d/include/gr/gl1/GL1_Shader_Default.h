#ifndef GR_GL1_SHADER_DEFAULT_H
#define GR_GL1_SHADER_DEFAULT_H

#include <gr/gl1/GL1_Shader.h>
#include <lang/Object.h>
#include <lang/Ptr.h>

namespace gr {

class GL1_Context;

/**
 * A fixed-function shader: its flags choose the OpenGL state beginPass sets
 * (colour material, one or two texture units, culling, blending, depth,
 * one light). A template and all its clones share flags, blend pair and
 * sort mode; textures, colours, scale-bias, line width and name are each
 * clone's own.
 */
class GL1_Shader_Default : public GL1_Shader {
public:
    enum Flags : int {
        FLAG_COLOR = 0x1000,    // colour material, current colour DIFFUSEC
        FLAG_LIGHTING = 0x2000, // light 0
        FLAG_TEXTURE = 0x4000,  // BASEMAP on unit 0, BASEMAP1 on unit 1
        FLAG_NODEPTH = 0x8000,  // no depth test, no depth writes
        FLAG_NOCULL = 0x10000,  // no face culling
    };

    /** What a template and its clones share. */
    class Shared : public lang::Object {
    public:
        Shared(GL1_Context* context, int flags) : m_context(context), m_flags(flags) {}

        GL1_Context* m_context; // not owned
        int m_flags;
        int m_priority = 0;
        int m_blendFuncSrc = 1; // GL_ONE
        int m_blendFuncDst = 0; // GL_ZERO
        SortType m_sort = SORT_NONE;
    };

    /** Blending off (GL_ONE, GL_ZERO) until setBlend. */
    GL1_Shader_Default(GL1_Context* context, const lang::String& name, int flags);
    /** Copies the per-instance values and shares the record. */
    GL1_Shader_Default(const GL1_Shader_Default& other) = default;
    GL1_Shader_Default& operator=(const GL1_Shader_Default&) = delete;

    Shader* clone() const override { return new GL1_Shader_Default(*this); }

    /** OpenGL blend factors; (GL_ONE, GL_ZERO) means blending off. */
    void setBlend(int src, int dst);
    int blendSrc() const { return m_shared->m_blendFuncSrc; }
    int blendDst() const { return m_shared->m_blendFuncDst; }

    int flags() const override { return m_shared->m_flags; }
    int priority() const override { return m_shared->m_priority; }
    SortType sort() const override { return m_shared->m_sort; }
    void setSort(SortType sort) override { m_shared->m_sort = sort; }
    const lang::String& name() const override { return m_name; }
    void setName(const lang::String& name) override { m_name = name; }

    /** "BASEMAP" and "BASEMAP1"; the pointer is not counted: callers set it again before each draw. */
    void setTexture(const char* name, BaseTexture* texture) override;
    /** "AMBIENTC", "DIFFUSEC", "SPECULARC" and "SCALEBIAS". */
    void setVector(const char* name, const math::float4& value) override;
    /** Any light position or colour sets the one light; CAMERAP reaches the context only when sorting. */
    void setVector(ParamType param, const math::float4& value) override;
    /** "LINE_WIDTH". */
    void setFloat(const char* name, float value) override;
    /** WORLDTM, VIEWTM and PROJTM go to the context. */
    void setMatrix(ParamType param, const math::float4x4& value) override;
    using GL1_Shader::setFloat;
    using GL1_Shader::setMatrix;
    using GL1_Shader::setTexture;

    /** Draws the pending 2D batch first; one pass. */
    int begin() override;
    void beginPass(int pass) override;
    void endPass() override {}
    void end() override {}

    BaseTexture* baseMap() const { return m_baseMap; }
    BaseTexture* baseMap1() const { return m_baseMap1; }
    const math::float4& lightPosition() const { return m_lightPosition; }
    const math::float4& lightColor() const { return m_lightColor; }
    const math::float4& ambient() const { return m_ambient; }
    const math::float4& diffuse() const { return m_diffuse; }
    const math::float4& specular() const { return m_specular; }
    const math::float4& scaleBias() const { return m_scaleBias; }
    float lineWidth() const { return m_lineWidth; }

private:
    lang::Ptr<Shared> m_shared;
    BaseTexture* m_baseMap = nullptr;
    BaseTexture* m_baseMap1 = nullptr;
    // Zero until set, so a pass never reads an unset colour.
    math::float4 m_lightPosition{0, 0, 0, 0};
    math::float4 m_lightColor{0, 0, 0, 0};
    math::float4 m_ambient{0, 0, 0, 0};
    math::float4 m_diffuse{0, 0, 0, 0};
    math::float4 m_specular{0, 0, 0, 0};
    math::float4 m_scaleBias{1, 0, 0, 0};
    float m_lineWidth = 1.f;
    lang::String m_name;
};

} // namespace gr

#endif
