#ifndef GR_OPENGLPRIMITIVE_H
#define GR_OPENGLPRIMITIVE_H

#include <GL/glew.h>

#include <gr/Context.h>
#include <gr/DIPrimitive.h>
#include <gr/Shader.h>
#include <lang/Ptr.h>

namespace gr {

class BackEndContext;

/**
 * What the two back ends' primitives share: the kind, the shader, the lock
 * bookkeeping, optional buffer objects (usage other than 4) and the frame
 * of render: sorting when the shader asks, one draw call within the stored
 * counts, and the context's statistics. The back ends feed the arrays.
 */
class OpenGLPrimitive : public DIPrimitive {
public:
    ~OpenGLPrimitive() override;
    OpenGLPrimitive(const OpenGLPrimitive&) = delete;
    OpenGLPrimitive& operator=(const OpenGLPrimitive&) = delete;

    PrimType type() const override { return m_type; }
    Shader* shader() const override { return m_shader; }
    void setShader(Shader* shader) override { m_shader = shader; }
    int usage() const { return m_usage; }
    /** Buffer object names; 0 where there is none. */
    GLuint indexBuffer() const { return m_indexBuffer; }
    GLuint vertexBuffer(VertexFormat::DataType type) const { return m_vertexBuffers[type]; }

    void lock(LockType type) override { m_lockType = type; }
    /** After a write lock, uploads indices and streams to their buffer objects (usage other than 4). */
    void unlock() override;

    /** Draws with the active pass of the shader; a null shader counts as not sorting. */
    void render() override;

    /** The block, plus buffer objects for the indices and each present type when usage is not 4. */
    void allocate(const VertexFormat& format, int vertices, int indices) override;
    void deallocate() override;

    /**
     * OpenGL component type of a present type from its element size per
     * component: FLOAT, SHORT (HALF_FLOAT for the half formats), UNSIGNED_BYTE
     * for DT_DIFFUSE and BYTE otherwise; 0 when none fits (V4_5).
     */
    static GLenum componentType(const VertexFormat& format, VertexFormat::DataType type);

protected:
    /**
     * Copies the format with alignEach 4 and allocates.
     * @exception GraphicsException "Half-float vertex data is not supported by the OpenGL driver", and what
     *            setFormat throws.
     */
    OpenGLPrimitive(BackEndContext* context, PrimType type, const VertexFormat& format, int vertices, int indices,
                    int usage);

    /** Binds a buffer object: directly or through the mirror. */
    virtual void bindBuffer(GLenum target, GLuint name) = 0;
    /** Called after a buffer object is deleted. */
    virtual void forgetBuffer(GLuint) {}
    /** Feeds the present arrays; false when nothing can be drawn. */
    virtual bool enableArrays() = 0;
    virtual void bindElementBuffer(GLuint name) = 0;
    virtual void disableArrays() = 0;

    /**
     * Where OpenGL reads a present type from: the block, or offset 0 of the
     * type's buffer object, which is then bound to GL_ARRAY_BUFFER.
     */
    const void* arrayPointer(VertexFormat::DataType type, int* pitch);

    BackEndContext* m_context;

private:
    void sortIfAsked();
    void draw();

    lang::Ptr<Shader> m_shader;
    GLuint m_indexBuffer;
    GLuint m_vertexBuffers[VertexFormat::DATATYPE_COUNT];
    PrimType m_type;
    int m_lockType;
    int m_usage;
};

} // namespace gr

#endif
