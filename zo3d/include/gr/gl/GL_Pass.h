#ifndef GR_GL_PASS_H
#define GR_GL_PASS_H

#include <gr/gl/GL_Shader_Platform.h>
#include <gr/gl/GL_State.h>
#include <lang/Ptr.h>

namespace gr {

/** One pass of a technique: a render state and a GLSL program, which copies share. */
class GL_Pass : public lang::Object {
public:
    /** Default render state and a new, empty program. */
    explicit GL_Pass(const lang::String& name);
    /** Copies the state and the name; shares the program. */
    GL_Pass(const GL_Pass& other);

    GL_Pass& operator=(const GL_Pass&) = delete;

    GL_Pass* clone() const { return new GL_Pass(*this); }

    const lang::String& name() const { return m_name; }
    GL_State& getState() { return m_state; }
    GL_Shader_Platform* platform() const { return m_platform; }

    /** Sets one render-state property of the effect file. */
    void addProperty(const lang::String& key, const lang::String& value);

    /** Makes the program current and sends what differs of the render state. */
    void begin();
    void end();

private:
    GL_State m_state;
    lang::String m_name;
    lang::Ptr<GL_Shader_Platform> m_platform;
};

} // namespace gr

#endif
