/*
 * Wraps a vertex and index block for OpenGL. The DIPrimitive base keeps the data in memory. Unless
 * the usage is client memory, the index list and each vertex data type that has a format also get
 * their own buffer object. Writes go into the base's memory under a lock, and unlock copies the
 * written block into the buffer objects. render first reorders triangles if the shader asks for
 * sorting, then lets the subclass enable its arrays through arrayPointer, draws the clamped range
 * and disables the arrays. Binding and forgetting buffers go through calls that a subclass
 * provides.
 */
#include <gr/gl/OpenGLPrimitive.h>

#include <gr/BackEndContext.h>
#include <gr/GraphicsException.h>
#include <lang/Format.h>

#include <algorithm>
#include <cstdint>

namespace gr {

namespace {

// True for the three 16-bit float formats, which need GL_HALF_FLOAT and driver support.
bool isHalf(VertexFormat::DataFormat f) {
    return f == VertexFormat::V2_16F || f == VertexFormat::V3_16F || f == VertexFormat::V4_16F;
}

// Returns a copy of format with setAlignEach(4) applied, so the caller's format is left as it was
// and the primitive is laid out from the copy.
VertexFormat clientFormat(const VertexFormat& format) {
    VertexFormat copy = format;
    copy.setAlignEach(4);
    return copy;
}

// Any type not listed maps to GL_TRIANGLE_FAN.
GLenum glMode(Primitive::PrimType type) {
    switch (type) {
    case Primitive::PRIM_POINTS:
        return GL_POINTS;
    case Primitive::PRIM_LINES:
        return GL_LINES;
    case Primitive::PRIM_LINESTRIP:
        return GL_LINE_STRIP;
    case Primitive::PRIM_TRIANGLES:
        return GL_TRIANGLES;
    case Primitive::PRIM_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    default:
        return GL_TRIANGLE_FAN;
    }
}

/** [begin, end) cut to [0, size). */
void clampRange(int* begin, int* end, int size) {
    *begin = std::min(std::max(*begin, 0), size);
    *end = std::min(std::max(*end, *begin), size);
}

} // namespace

// Every data type is checked before setFormat, so an unsupported half-float format throws before
// any storage or buffer name is made.
OpenGLPrimitive::OpenGLPrimitive(BackEndContext* context, PrimType type, const VertexFormat& format, int vertices,
                                 int indices, int usage)
    : m_context(context), m_indexBuffer(0), m_vertexBuffers(), m_type(type), m_lockType(0), m_usage(usage) {
    for (int t = 0; t < VertexFormat::DATATYPE_COUNT; ++t) {
        // Without half-float vertex support OpenGL would read the halves as integers.
        if (isHalf(format.getDataFormat(VertexFormat::DataType(t))) && !GLEW_VERSION_3_0 &&
            !GLEW_ARB_half_float_vertex)
            lang::throwError(
                GraphicsException(lang::Format("Half-float vertex data is not supported by the OpenGL driver")));
    }
    // setFormat gets the 4-byte-aligned copy along with the vertex and index counts.
    setFormat(clientFormat(format), vertices, indices);
}

OpenGLPrimitive::~OpenGLPrimitive() { deallocate(); }

// Picks the GL type from the bytes per component, which is size divided by dimension. A
// 3-component format of 6 bytes gives 2, so GL_HALF_FLOAT or GL_SHORT. Four bytes give GL_FLOAT,
// and one byte gives unsigned bytes for the diffuse colour and signed bytes otherwise. A zero
// dimension or any other width returns 0, which callers take as "skip this array".
GLenum OpenGLPrimitive::componentType(const VertexFormat& format, VertexFormat::DataType type) {
    const VertexFormat::DataFormat f = format.getDataFormat(type);
    const int dim = VertexFormat::getDataDim(f);
    switch (dim ? VertexFormat::getDataSize(f) / dim : 0) {
    case 4:
        return GL_FLOAT;
    case 2:
        return isHalf(f) ? GL_HALF_FLOAT : GL_SHORT;
    case 1:
        return type == VertexFormat::DT_DIFFUSE ? GL_UNSIGNED_BYTE : GL_BYTE;
    default:
        return 0;
    }
}

// Client-memory primitives stop after the base allocation and keep every buffer name at 0.
// Otherwise one index buffer name is made when there are indices, and one vertex buffer name for
// each data type with a format. The names get their storage only in unlock.
void OpenGLPrimitive::allocate(const VertexFormat& format, int vertices, int indices) {
    DIPrimitive::allocate(format, vertices, indices);
    if (m_usage == Context::USAGE_CLIENTMEMORY)
        return;
    if (indices > 0)
        glGenBuffers(1, &m_indexBuffer);
    for (int t = 0; t < VertexFormat::DATATYPE_COUNT; ++t) {
        if (format.getDataFormat(VertexFormat::DataType(t)) != VertexFormat::NONE)
            glGenBuffers(1, &m_vertexBuffers[t]);
    }
}

// Each non-zero name is deleted and reported to forgetBuffer, so a bound-buffer record does not
// keep a dead name. It is then reset to 0, so a second call deletes nothing.
void OpenGLPrimitive::deallocate() {
    DIPrimitive::deallocate();
    if (m_usage == Context::USAGE_CLIENTMEMORY)
        return;
    auto drop = [this](GLuint& name) {
        if (name) {
            glDeleteBuffers(1, &name);
            forgetBuffer(name);
            name = 0;
        }
    };
    drop(m_indexBuffer);
    for (GLuint& name : m_vertexBuffers)
        drop(name);
}

// Only a write lock on buffer-backed storage uploads. The whole index list is sent at two bytes
// per index. Each type with a buffer sends pitch times vertex count bytes: a 12-byte pitch and 100
// vertices send 1200 bytes. Each target is unbound after its upload. Any other lock only clears
// m_lockType.
void OpenGLPrimitive::unlock() {
    if (m_usage != Context::USAGE_CLIENTMEMORY && (m_lockType & LOCK_WRITE)) {
        if (m_indexBuffer) {
            unsigned short* index;
            int size;
            getIndexDataPtr(&index, &size);
            bindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indexBuffer);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices()) * 2, index, GL_STATIC_DRAW);
            bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        }
        for (int t = 0; t < VertexFormat::DATATYPE_COUNT; ++t) {
            unsigned char* data;
            int pitch;
            getVertexDataPtr(VertexFormat::DataType(t), &data, &pitch);
            if (!m_vertexBuffers[t])
                continue;
            bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffers[t]);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(pitch) * vertices(), data, GL_STATIC_DRAW);
            bindBuffer(GL_ARRAY_BUFFER, 0);
        }
    }
    m_lockType = 0;
}

// pitch is filled in both cases. For client memory the stored block's address is returned.
// Otherwise the type's buffer is bound and null is returned, which the GL pointer calls read as
// offset 0 into that buffer.
const void* OpenGLPrimitive::arrayPointer(VertexFormat::DataType type, int* pitch) {
    unsigned char* data;
    getVertexDataPtr(type, &data, pitch);
    if (m_usage == Context::USAGE_CLIENTMEMORY)
        return data;
    bindBuffer(GL_ARRAY_BUFFER, m_vertexBuffers[type]);
    return nullptr;
}

// Sorting applies only when all of these hold: the primitive is a triangle list, it has at least 3
// indices (or 3 vertices when unindexed), and the shader's sort mode is not SORT_NONE. A null
// shader means no sort. The read-write lock is held until the function returns, and the camera,
// world, bone and scratch-buffer data come from the context.
void OpenGLPrimitive::sortIfAsked() {
    const int mode = m_shader ? m_shader->sort() : Shader::SORT_NONE;
    const int count = indices() >= 1 ? indices() : vertices();
    if (mode == Shader::SORT_NONE || m_type != PRIM_TRIANGLES || count < 3)
        return;
    Lock lock(this, LOCK_READWRITE);
    const math::float3 camera = m_context->getSortCameraPosition().xyz();
    const math::float4x4& world = m_context->getSortWorldTransform();
    const math::float4x4* bones = m_context->getSortBones();
    const int boneCount = m_context->getSortBoneCount();
    SortBuffer& buffer = m_context->getSortBuffer();
    switch (mode) {
    case Shader::SORT_BACKTOFRONT:
        sortBackToFront(camera, world, bones, boneCount, buffer);
        break;
    case Shader::SORT_FRONTTOBACK:
        sortFrontToBack(camera, world, bones, boneCount, buffer);
        break;
    case Shader::SORT_INSIDEOUT:
        sortInsideOut(buffer);
        break;
    case Shader::SORT_OUTSIDEIN:
        sortOutsideIn(buffer);
        break;
    default:
        break;
    }
}

// Without indices, the clamped vertex range is drawn directly. With indices, the index range is
// clamped to the index count and drawn, and the vertex range only feeds the statistics. For
// example, an index range of -5 to 40 with 30 indices becomes 0 to 30, drawing 30 indices counted
// as 10 triangles.
void OpenGLPrimitive::draw() {
    const GLenum mode = glMode(m_type);
    Context::Statistics& stats = m_context->renderStatistics();
    // The ranges are cut to the stored data, so OpenGL never reads past the block.
    int vBegin = vertexRangeBegin(), vEnd = vertexRangeEnd();
    clampRange(&vBegin, &vEnd, vertices());
    if (indices() == 0) {
        bindElementBuffer(0);
        const int n = vEnd - vBegin;
        glDrawArrays(mode, vBegin, n);
        stats.renderedPoints += n;
        stats.renderedTriangles += n - 2;
    } else {
        int iBegin = indexRangeBegin(), iEnd = indexRangeEnd();
        clampRange(&iBegin, &iEnd, indices());
        bindElementBuffer(m_indexBuffer);
        unsigned short* index;
        int size;
        getIndexDataPtr(&index, &size);
        // A buffer object takes a byte offset in place of the pointer.
        const void* first = m_usage == Context::USAGE_CLIENTMEMORY ? static_cast<const void*>(index + iBegin)
                                                           : reinterpret_cast<const void*>(uintptr_t(2 * iBegin));
        glDrawElements(mode, iEnd - iBegin, GL_UNSIGNED_SHORT, first);
        stats.renderedPoints += vEnd - vBegin;
        stats.renderedTriangles += (iEnd - iBegin) / 3;
    }
    stats.renderedPrimitives += 1;
}

// When enableArrays returns false, nothing is drawn and disableArrays is not called.
void OpenGLPrimitive::render() {
    sortIfAsked();
    if (!enableArrays())
        return;
    draw();
    disableArrays();
}

} // namespace gr
