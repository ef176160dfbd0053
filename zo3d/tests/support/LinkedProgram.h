#ifndef ZO_TESTS_LINKEDPROGRAM_H
#define ZO_TESTS_LINKEDPROGRAM_H

#include <gr/gl/GL_Shader_Platform.h>
#include <lang/Ptr.h>

/** A GLSL program compiled and linked from two texts; on the fake any text links. */
lang::Ptr<gr::GL_Shader_Platform> linkProgram(const char* vertex, const char* pixel);

#endif
