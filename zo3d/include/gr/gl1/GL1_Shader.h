#ifndef GR_GL1_SHADER_H
#define GR_GL1_SHADER_H

#include <gr/Shader.h>

namespace gr {

/**
 * Base of the fixed-function shaders: without programs there are no
 * techniques and nothing to read back, so those operations have fixed
 * answers. Identifier setters pass on under the identifier's name.
 */
class GL1_Shader : public Shader {
public:
    /** The template's flag bits (GL1_Shader_Default::FLAG_*). */
    virtual int flags() const = 0;

    void setTechnique(const char*) override {}
    bool hasTechnique(const char*) override { return true; }
    bool enabled() const override { return true; }

    void setTexture(ParamType param, BaseTexture* texture) override;
    void setVector(ParamType param, const math::float4& value) override;
    void setFloat(ParamType param, float value) override;
    using Shader::setTexture;
    using Shader::setVector;
    using Shader::setFloat;

    void setMatrix(const char*, const math::float4x4&) override {}
    using Shader::setMatrix;
    void setVector(const char*, const math::float4&) override {}
    void setFloat(const char*, float) override {}
    void setMatrixArray(ParamType, math::float4x4**, int) override {}

    BaseTexture* getTexture(const char*) override { return nullptr; }
    math::float4x4 getMatrix(const char*) override { return math::float4x4(0.f); }
    math::float4 getVector(const char*) override { return math::float4(0, 0, 0, 0); }
    float getFloat(const char*) override { return 0; }
};

} // namespace gr

#endif
