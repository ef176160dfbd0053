/*
 * Implements the stubs' data accessors, which report that no memory can be read or written: a null
 * pointer and a pitch or size of zero.
 */
#include "StubDeviceObjects.h"

namespace {

template <class T>
void noData(T** data, int* size) {
    *data = nullptr;
    *size = 0;
}

} // namespace

void StubTexture::getData(void** data, int* pitch) const {
    noData(data, pitch);
}

void StubImage::getData(void** data, int* pitch) const {
    noData(data, pitch);
}

void StubPrimitive::getVertexDataPtr(gr::VertexFormat::DataType, unsigned char** data, int* pitch) {
    noData(data, pitch);
}

void StubPrimitive::getIndexDataPtr(unsigned short** data, int* indexSize) {
    noData(data, indexSize);
}
