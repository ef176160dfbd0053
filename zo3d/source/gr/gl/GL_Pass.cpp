/*
 * A named render pass that pairs render state parsed from properties with a shader program. begin
 * makes the program current and then applies the state; end undoes the two in reverse order.
 */
#include <gr/gl/GL_Pass.h>

namespace gr {

GL_Pass::GL_Pass(const lang::String& name) : m_name(name), m_platform(new GL_Shader_Platform) {}

GL_Pass::GL_Pass(const GL_Pass& other)
    : lang::Object(), m_state(other.m_state), m_name(other.m_name), m_platform(other.m_platform) {}

void GL_Pass::addProperty(const lang::String& key, const lang::String& value) {
    m_state.parse(key, value);
}

void GL_Pass::begin() {
    m_platform->begin();
    m_state.begin(false);
}

void GL_Pass::end() {
    m_state.end();
    m_platform->end();
}

} // namespace gr
