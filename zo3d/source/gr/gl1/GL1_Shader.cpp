/*
 * Forwards each enum-keyed texture, vector and float setter to its name-keyed overload through
 * toString.
 */
#include <gr/gl1/GL1_Shader.h>

namespace gr {

void GL1_Shader::setTexture(ParamType param, BaseTexture* texture) {
    setTexture(toString(param), texture);
}

void GL1_Shader::setVector(ParamType param, const math::float4& value) {
    setVector(toString(param), value);
}

void GL1_Shader::setFloat(ParamType param, float value) {
    setFloat(toString(param), value);
}

} // namespace gr
