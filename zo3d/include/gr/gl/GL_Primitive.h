#ifndef GR_GL_PRIMITIVE_H
#define GR_GL_PRIMITIVE_H

#include <gr/gl/OpenGLPrimitive.h>

namespace gr {

/**
 * Primitive of the OpenGL 2.0 back end: data stays in client memory
 * whatever the usage, and render feeds the generic attributes that the
 * current GLSL program declares.
 */
class GL_Primitive : public OpenGLPrimitive {
public:
    /** @exception GraphicsException what OpenGLPrimitive and setFormat throw. */
    GL_Primitive(BackEndContext* context, PrimType type, const VertexFormat& format, int vertices, int indices,
                 int usage);

protected:
    void bindBuffer(GLenum target, GLuint name) override { glBindBuffer(target, name); }
    /** Without a current program nothing is enabled and nothing drawn. */
    bool enableArrays() override;
    void bindElementBuffer(GLuint name) override { glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name); }
    void disableArrays() override;

private:
    /** Attribute locations enabled by the last enableArrays, -1 for none. */
    int m_enabled[VertexFormat::DATATYPE_COUNT];
};

} // namespace gr

#endif
