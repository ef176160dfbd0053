#ifndef GR_GL1_PRIMITIVE_H
#define GR_GL1_PRIMITIVE_H

#include <gr/gl/OpenGLPrimitive.h>

namespace gr {

/**
 * Primitive of the fixed-function back end: render feeds the position,
 * normal, diffuse and four texture coordinate arrays, applying the texture
 * coordinate scale and bias through the texture matrices. With a usage
 * other than 4 and ARB_vertex_buffer_object, the data also lives in buffer
 * objects that each write unlock fills again.
 */
class GL1_Primitive : public OpenGLPrimitive {
public:
    /** @exception GraphicsException what OpenGLPrimitive and setFormat throw. */
    GL1_Primitive(BackEndContext* context, PrimType type, const VertexFormat& format, int vertices, int indices,
                  int usage);
    ~GL1_Primitive() override;

protected:
    void bindBuffer(GLenum target, GLuint name) override;
    void forgetBuffer(GLuint name) override;
    bool enableArrays() override;
    void bindElementBuffer(GLuint name) override;
    void disableArrays() override;

private:
    /** The fixed-function array of a data type; 0 for types it has none for. */
    static GLenum clientArray(VertexFormat::DataType type);
    void loadTextureMatrices();
};

} // namespace gr

#endif
