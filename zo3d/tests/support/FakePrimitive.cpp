/*
 * Builds a FakePrimitive from a format and counts. Its render() snapshots the ranges, the bytes of
 * each vertex stream whose data pointer is set, the indices and, for a FakeShader, its parameter
 * values, and appends them to renders.
 */
#include "FakePrimitive.h"

FakePrimitive::FakePrimitive(PrimType type, const gr::VertexFormat& format, int vertices, int indices)
    : m_type(type) {
    setFormat(format, vertices, indices);
}

void FakePrimitive::render() {
    Render r{vertexRangeBegin(), vertexRangeEnd(), indexRangeBegin(), indexRangeEnd(), {}, {}, m_shader, {}};
    for (int t = 0; t < gr::VertexFormat::DATATYPE_COUNT; ++t) {
        auto type = gr::VertexFormat::DataType(t);
        unsigned char* data;
        int pitch;
        getVertexDataPtr(type, &data, &pitch);
        if (data)
            r.streams[type].assign(data, data + size_t(pitch) * size_t(vertices()));
    }
    unsigned short* index;
    int indexSize;
    getIndexDataPtr(&index, &indexSize);
    if (index)
        r.indices.assign(index, index + indices());
    if (auto* fake = dynamic_cast<FakeShader*>(m_shader.ptr()))
        r.values = fake->values();
    renders.push_back(std::move(r));
}
