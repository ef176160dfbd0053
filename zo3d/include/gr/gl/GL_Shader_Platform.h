#ifndef GR_GL_SHADER_PLATFORM_H
#define GR_GL_SHADER_PLATFORM_H

#include <gr/Shader.h>
#include <gr/VertexFormat.h>
#include <lang/Array.h>
#include <lang/Hashtable.h>
#include <lang/Object.h>
#include <lang/String.h>
#include <lang/Tuple.h>
#include <math/float4.h>
#include <math/float4x4.h>

namespace gr {

class BaseTexture;

/**
 * One linked GLSL program: its shader objects, the location of each vertex
 * attribute the engine names ("DT_POSITION" ...), its active uniforms by
 * name and the last value uploaded to each, so that uploading an unchanged
 * value costs no OpenGL call. Passes and their copies share it.
 */
class GL_Shader_Platform : public lang::Object {
public:
    /** The program of the pass being drawn; null outside a pass. */
    static GL_Shader_Platform* sm_currentPlatformShader;

    GL_Shader_Platform();
    /** Deletes the shader objects and the program. */
    ~GL_Shader_Platform();

    GL_Shader_Platform(const GL_Shader_Platform&) = delete;
    GL_Shader_Platform& operator=(const GL_Shader_Platform&) = delete;

    /**
     * Compiles source (text and a NUL) into a new shader object.
     * @exception GraphicsException with path and the driver's log.
     */
    static unsigned compileVertexShader(const lang::Array<char>& source, const lang::String& path);
    static unsigned compilePixelShader(const lang::Array<char>& source, const lang::String& path);

    /** Takes over the object; a different one held before is deleted. */
    void setVertexShader(unsigned shader);
    void setPixelShader(unsigned shader);
    /**
     * Takes over a linked program; a different one held before is deleted,
     * and with it the attributes, uniforms and cached values that were its.
     */
    void setProgramObject(unsigned program);

    /**
     * Links the two shaders and reads the attribute and uniform tables.
     * @exception GraphicsException "Failed to link shader!" with the driver's log.
     */
    void createShaderProgram(unsigned vertexShader, unsigned pixelShader);
    unsigned getProgramObject() const { return m_programObject; }

    /** The attribute location of a vertex data type, -1 when the program has none. */
    int attribLocation(VertexFormat::DataType type) const { return m_attribLocations[type]; }
    /** -1 when name is no active uniform. */
    int uniformLocation(const char* name) const;
    /** Active uniforms as (location, name), array names without "[0]". */
    const lang::Array<lang::Tuple<int, lang::String> >& uniforms() const { return m_uniforms; }

    void begin() { sm_currentPlatformShader = this; }
    void end() { sm_currentPlatformShader = nullptr; }

    // Uploads to the current program, only when the value differs from the
    // last one uploaded to that location; location -1 does nothing. A
    // parameter identifier stands for the uniform of its name.
    void setFloat(int location, float value);
    void setFloat(const char* name, float value) { setFloat(uniformLocation(name), value); }
    void setFloat(Shader::ParamType param, float value) { setFloat(Shader::toString(param), value); }
    void setVector(int location, const math::float4& value);
    void setVector(const char* name, const math::float4& value) { setVector(uniformLocation(name), value); }
    void setVector(Shader::ParamType param, const math::float4& value) { setVector(Shader::toString(param), value); }
    /** The row-major matrix reaches GLSL as the same matrix. */
    void setMatrix(int location, const math::float4x4& value);
    void setMatrix(const char* name, const math::float4x4& value) { setMatrix(uniformLocation(name), value); }
    void setMatrix(Shader::ParamType param, const math::float4x4& value) {
        setMatrix(Shader::toString(param), value);
    }
    /** Uncached and as stored, so each matrix reaches GLSL transposed. */
    void setMatrixArray(int location, const math::float4x4* matrices, int count);
    void setMatrixArray(const char* name, const math::float4x4* matrices, int count) {
        setMatrixArray(uniformLocation(name), matrices, count);
    }
    void setMatrixArray(Shader::ParamType param, const math::float4x4* matrices, int count) {
        setMatrixArray(Shader::toString(param), matrices, count);
    }
    /** Binds texture (null: none) on unit and points the sampler at the unit. */
    void setTexture(int location, BaseTexture* texture, int unit);
    void setTexture(const char* name, BaseTexture* texture, int unit) {
        setTexture(uniformLocation(name), texture, unit);
    }
    void setTexture(Shader::ParamType param, BaseTexture* texture, int unit) {
        setTexture(Shader::toString(param), texture, unit);
    }

    /** The program's current values; zero for location -1. */
    float getFloat(int location) const;
    float getFloat(const char* name) const { return getFloat(uniformLocation(name)); }
    math::float4 getVector(int location) const;
    math::float4 getVector(const char* name) const { return getVector(uniformLocation(name)); }
    math::float4x4 getMatrix(int location) const;
    math::float4x4 getMatrix(const char* name) const { return getMatrix(uniformLocation(name)); }
    /** Null: OpenGL keeps no texture in a sampler uniform, only a unit. */
    BaseTexture* getTexture(int) const { return nullptr; }
    BaseTexture* getTexture(const char*) const { return nullptr; }

private:
    typedef lang::Hash<unsigned int> LocationHash;

    int m_attribLocations[VertexFormat::DATATYPE_COUNT];
    unsigned m_vertexShader;
    unsigned m_pixelShader;
    unsigned m_programObject;
    lang::Array<lang::Tuple<int, lang::String> > m_uniforms;
    lang::Hashtable<unsigned int, float, LocationHash> m_floatCache;
    lang::Hashtable<unsigned int, math::float4, LocationHash> m_vectorCache;
    lang::Hashtable<unsigned int, math::float4x4, LocationHash> m_matrixCache;
    lang::Hashtable<unsigned int, unsigned int, LocationHash> m_samplerCache;
};

} // namespace gr

#endif
