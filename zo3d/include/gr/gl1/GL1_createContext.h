#ifndef GR_GL1_CREATECONTEXT_H
#define GR_GL1_CREATECONTEXT_H

#include <gr/Context.h>

namespace gr {

class GL1_Context;

/** One fixed-function shader template: blending is off when the pair is (GL_ONE, GL_ZERO). */
struct GL1_ShaderTemplate {
    const char* name;
    int flags;
    int blendSrc;
    int blendDst;
};

/** The templates in registration order. */
extern const GL1_ShaderTemplate GL1_SHADER_TEMPLATES[13];

/** Registers a GL1_Shader_Default for each template with the context, in table order. */
void createShaders(GL1_Context* context);

/**
 * A new fixed-function context on the OpenGL context current on this
 * thread, with the templates registered; present shows a frame.
 * @exception GraphicsException the constructor's creation failures.
 */
Context* GL1_createContext(int width, int height, Context::OrientationType orientation, void (*present)());

} // namespace gr

#endif
