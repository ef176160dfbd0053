#ifndef GR_GL_SHADER_H
#define GR_GL_SHADER_H

#include <gr/Shader.h>
#include <gr/gl/GL_Technique.h>
#include <lang/Tuple.h>

#include <cstdint>

namespace gr {

class BackEndContext;

/**
 * The shader of the OpenGL 2.0 back end: one effect file's techniques and
 * passes, and every parameter set on it, kept by name in first-set order
 * and handed to the pass's program at each beginPass. A texture's position
 * in its table is its texture unit. Clones have their own parameters and
 * render states and share the compiled programs.
 */
class GL_Shader : public Shader {
public:
    /**
     * Reads the effect file at path.
     * @exception GraphicsException or IOException from the effect reader.
     */
    GL_Shader(BackEndContext* context, const lang::String& name, const lang::String& path);
    GL_Shader(const GL_Shader& other);
    ~GL_Shader();

    GL_Shader& operator=(const GL_Shader&) = delete;

    // For the effect reader.
    void addTechnique(GL_Technique* technique) { m_techniques.add(technique); }
    /**
     * Sets a shader property: "priority" or "sort", in any letter case.
     * @exception GraphicsException for other names and unknown sort modes.
     */
    void addProperty(const lang::String& name, const lang::String& value);
    void setFilePath(const lang::String& path) { m_filePath = path; }
    const lang::String& filePath() const { return m_filePath; }

    /** Disables the shader and drops its techniques; parameters stay. */
    void reset();
    /** Reads the effect file again; after a failure the shader stays as reset() left it. */
    void reload();

    /** count matrices, each given by its own pointer; a negative count counts as 0. */
    void setMatrixArray(const char* name, math::float4x4** matrices, int count);
    using Shader::setMatrixArray;

    Shader* clone() const override { return new GL_Shader(*this); }
    /** Null or "" selects "Default"; an unknown name disables the shader. */
    void setTechnique(const char* name) override;
    bool hasTechnique(const char* name) override;

    void setTexture(ParamType param, BaseTexture* texture) override;
    void setTexture(const char* name, BaseTexture* texture) override;
    void setMatrix(ParamType param, const math::float4x4& value) override;
    void setMatrix(const char* name, const math::float4x4& value) override;
    void setMatrixArray(ParamType param, math::float4x4** matrices, int count) override;
    void setVector(ParamType param, const math::float4& value) override;
    void setVector(const char* name, const math::float4& value) override;
    void setFloat(ParamType param, float value) override;
    void setFloat(const char* name, float value) override;

    /** The stored values; zero (a zero matrix, null) for names never set. */
    BaseTexture* getTexture(const char* name) override;
    math::float4x4 getMatrix(const char* name) override;
    math::float4 getVector(const char* name) override;
    float getFloat(const char* name) override;

    /** Flushes the 2D batch first, unless the shader draws nothing. */
    int begin() override;
    void beginPass(int pass) override;
    void endPass() override;
    void end() override {}

    void setName(const lang::String& name) override { m_name = name; }
    void setSort(SortType sort) override { m_sort = sort; }
    int priority() const override { return m_priority; }
    SortType sort() const override { return m_sort; }
    bool enabled() const override { return m_enabled; }
    const lang::String& name() const override { return m_name; }

    int techniques() const { return m_techniques.size(); }
    GL_Technique* technique(int index) const { return m_techniques[index]; }

private:
    template <class V>
    using Table = lang::Array<lang::Tuple<lang::String, V> >;

    BackEndContext* m_context;
    lang::Array<lang::Ptr<GL_Technique> > m_techniques;
    lang::String m_name;
    lang::String m_filePath;
    SortType m_sort;
    int8_t m_priority;
    int m_technique;
    GL_Pass* m_pass;
    bool m_enabled;
    Table<float> m_floatParams;
    Table<math::float4> m_vectorParams;
    Table<math::float4x4> m_matrixParams;
    Table<lang::Array<math::float4x4> > m_matrixArrayParams;
    Table<BaseTexture*> m_textureParams;

    /** The current technique's passes, or null when the index is outside the list. */
    lang::Array<lang::Ptr<GL_Pass> >* currentPasses();
};

} // namespace gr

#endif
