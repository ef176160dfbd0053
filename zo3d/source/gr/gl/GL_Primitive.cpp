/*
 * Draws vertex data held in client memory. enableArrays looks up the attribute location of each
 * vertex data type in the current program and points GL at this primitive's arrays. It records
 * each location it enables in m_enabled, so disableArrays turns off exactly those and resets every
 * slot to -1.
 */
#include <gr/gl/GL_Primitive.h>

#include <gr/gl/GL_Shader_Platform.h>
#include <lang/Debug.h>

#include <algorithm>

namespace gr {

GL_Primitive::GL_Primitive(BackEndContext* context, PrimType type, const VertexFormat& format, int vertices,
                           int indices, int)
    : OpenGLPrimitive(context, type, format, vertices, indices, Context::USAGE_CLIENTMEMORY) {
    // A value of -1 marks a data type with no enabled attribute.
    std::fill(m_enabled, m_enabled + VertexFormat::DATATYPE_COUNT, -1);
}

bool GL_Primitive::enableArrays() {
    // Relies on a program made current elsewhere; when there is none, nothing is set up and false
    // tells the caller to skip drawing.
    const GL_Shader_Platform* program = GL_Shader_Platform::sm_currentPlatformShader;
    if (!program) {
        lang::Debug::printf("Primitive drawn without a current shader program\n");
        return false;
    }
    // With no buffer bound, the pointers below are read as client memory addresses.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    for (int t = 0; t < VertexFormat::DATATYPE_COUNT; ++t) {
        const VertexFormat::DataType type = VertexFormat::DataType(t);
        const VertexFormat::DataFormat f = vertexFormat().getDataFormat(type);
        const GLenum component = componentType(vertexFormat(), type);
        const int location = program->attribLocation(type);
        // Skips any type that is absent from the format, has no GL component type, or is unused by
        // the program.
        if (f == VertexFormat::NONE || component == 0 || location < 0)
            continue;
        int pitch;
        const void* pointer = arrayPointer(type, &pitch);
        glEnableVertexAttribArray(GLuint(location));
        glVertexAttribPointer(GLuint(location), VertexFormat::getDataDim(f), component,
                              component == GL_BYTE || component == GL_UNSIGNED_BYTE, pitch, pointer);
        m_enabled[t] = location;
    }
    return true;
}

void GL_Primitive::disableArrays() {
    for (int& location : m_enabled) {
        if (location >= 0)
            glDisableVertexAttribArray(GLuint(location));
        location = -1;
    }
}

} // namespace gr
