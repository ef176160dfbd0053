/*
 * Adapts OpenGLPrimitive to the fixed-function client-array path. When the driver lacks buffer
 * objects, the usage is forced to client memory before the base allocates, so no buffer names are
 * made. Enabling walks each vertex data type with a format, maps it to a client array and pointer
 * call, and selects the client texture unit for coordinate sets. It then loads a scale-and-bias
 * texture matrix on each unit in use. Disabling turns the arrays off again, and buffer binds and
 * forgets go through the GL1_State mirror.
 */
#include <gr/gl1/GL1_Primitive.h>

#include <gr/gl1/GL1_State.h>
#include <math/float4x4.h>

namespace gr {

namespace {

/**
 * Buffer objects are used through the core entry points, which GLEW loads
 * only for OpenGL 1.5: on a 1.3 or 1.4 driver that offers
 * ARB_vertex_buffer_object they are null.
 */
bool hasBufferObjects() {
    return GLEW_ARB_vertex_buffer_object && GLEW_VERSION_1_5;
}

// A buffer usage on a 1.4 driver becomes client memory, so allocate makes no buffers and
// arrayPointer returns client addresses.
int effectiveUsage(int usage) {
    return hasBufferObjects() ? usage : Context::USAGE_CLIENTMEMORY;
}

/** The coordinate set of a texture coordinate type, -1 for other types. */
int textureSet(VertexFormat::DataType type) {
    // DT_TEX0 to DT_TEX3 give 0 to 3, relying on those types being consecutive.
    return type >= VertexFormat::DT_TEX0 && type <= VertexFormat::DT_TEX3 ? type - VertexFormat::DT_TEX0 : -1;
}

} // namespace

GL1_Primitive::GL1_Primitive(BackEndContext* context, PrimType type, const VertexFormat& format, int vertices,
                             int indices, int usage)
    : OpenGLPrimitive(context, type, format, vertices, indices, effectiveUsage(usage)) {}

GL1_Primitive::~GL1_Primitive() {
    // Here, while the mirror's forget call is still this class's.
    deallocate();
}

void GL1_Primitive::bindBuffer(GLenum target, GLuint name) { GL1_State::bindBuffer(target, name); }

void GL1_Primitive::forgetBuffer(GLuint name) { GL1_State::forgetBuffer(name); }

// Without buffer objects nothing is bound, so the unloaded entry point is never called.
void GL1_Primitive::bindElementBuffer(GLuint name) {
    if (hasBufferObjects())
        bindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
}

GLenum GL1_Primitive::clientArray(VertexFormat::DataType type) {
    switch (type) {
    case VertexFormat::DT_POSITION:
        return GL_VERTEX_ARRAY;
    case VertexFormat::DT_NORMAL:
        return GL_NORMAL_ARRAY;
    case VertexFormat::DT_DIFFUSE:
        return GL_COLOR_ARRAY;
    default:
        return textureSet(type) >= 0 ? GL_TEXTURE_COORD_ARRAY : 0;
    }
}

// A client-memory primitive unbinds GL_ARRAY_BUFFER first, so the pointers are read as addresses,
// not as offsets into a buffer left bound. Types without a client array or component type are
// skipped, and normals take no dimension. The result is true in every case.
bool GL1_Primitive::enableArrays() {
    if (hasBufferObjects() && usage() == Context::USAGE_CLIENTMEMORY)
        bindBuffer(GL_ARRAY_BUFFER, 0);
    for (int t = 0; t < VertexFormat::DATATYPE_COUNT; ++t) {
        const VertexFormat::DataType type = VertexFormat::DataType(t);
        const VertexFormat::DataFormat f = vertexFormat().getDataFormat(type);
        if (f == VertexFormat::NONE)
            continue;
        int pitch;
        const void* pointer = arrayPointer(type, &pitch);
        const GLenum component = componentType(vertexFormat(), type);
        const GLenum array = clientArray(type);
        if (!array || !component)
            continue;
        const int dim = VertexFormat::getDataDim(f);
        if (textureSet(type) >= 0)
            GL1_State::setClientActiveTexture(textureSet(type));
        GL1_State::setClientState(array, true);
        switch (array) {
        case GL_VERTEX_ARRAY:
            glVertexPointer(dim, component, pitch, pointer);
            break;
        case GL_NORMAL_ARRAY:
            glNormalPointer(component, pitch, pointer);
            break;
        case GL_COLOR_ARRAY:
            glColorPointer(dim, component, pitch, pointer);
            break;
        default:
            glTexCoordPointer(dim, component, pitch, pointer);
            break;
        }
    }
    loadTextureMatrices();
    return true;
}

void GL1_Primitive::loadTextureMatrices() {
    const math::float4& scaleBias = vertexTextureCoordinateScaleBias();
    math::float4x4 m(1.f);
    if (!vertexTextureCoordinateScaleBiasIsIdentity()) {
        // u' = s u + bu, v' = s v + bv
        m.m[0][0] = m.m[1][1] = scaleBias.x;
        m.m[0][3] = scaleBias.y;
        m.m[1][3] = scaleBias.z;
    }
    // Only units with a texture-coordinate format get the matrix; the active texture unit is left
    // at the last unit loaded.
    for (int unit = 0; unit < 4; ++unit) {
        if (vertexFormat().getTextureCoordinateFormat(unit) == VertexFormat::NONE)
            continue;
        GL1_State::setActiveTexture(unit);
        GL1_State::sm_current.m_matrixMode = GL_TEXTURE;
        GL1_State::loadMatrixf(&m.m[0][0]);
    }
}

// Uses the client-array and component-type tests of enableArrays, selecting the client texture
// unit for each coordinate set before turning its array off.
void GL1_Primitive::disableArrays() {
    for (int t = 0; t < VertexFormat::DATATYPE_COUNT; ++t) {
        const VertexFormat::DataType type = VertexFormat::DataType(t);
        const GLenum array = clientArray(type);
        if (!array || !componentType(vertexFormat(), type))
            continue;
        if (textureSet(type) >= 0)
            GL1_State::setClientActiveTexture(textureSet(type));
        GL1_State::setClientState(array, false);
    }
}

} // namespace gr
