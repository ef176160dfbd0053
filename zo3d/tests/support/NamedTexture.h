#ifndef ZO_TESTS_NAMEDTEXTURE_H
#define ZO_TESTS_NAMEDTEXTURE_H

#include "StubDeviceObjects.h"

/** A texture that is nothing but the OpenGL texture name shaders bind. */
class NamedTexture : public StubTexture {
public:
    explicit NamedTexture(unsigned name) : m_name(name) {}
    unsigned int glTextureName() const override { return m_name; }

private:
    unsigned m_name;
};

#endif
