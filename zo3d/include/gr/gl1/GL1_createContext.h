#ifndef GR_GL1_CREATECONTEXT_H
#define GR_GL1_CREATECONTEXT_H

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
extern const GL1_ShaderTemplate GL1_SHADER_TEMPLATES[12];

/** Registers a GL1_Shader_Default for each template with the context, in table order. */
void createShaders(GL1_Context* context);

} // namespace gr

#endif
