#include <gr/gl1/GL1_createContext.h>

#include <gr/gl1/GL1_Context.h>
#include <gr/gl1/GL1_Shader_Default.h>

#include <GL/glew.h>

namespace gr {

namespace {

const int COLOR = GL1_Shader_Default::FLAG_COLOR;
const int LIGHTING = GL1_Shader_Default::FLAG_LIGHTING;
const int TEXTURE = GL1_Shader_Default::FLAG_TEXTURE;
const int NODEPTH = GL1_Shader_Default::FLAG_NODEPTH;
const int NOCULL = GL1_Shader_Default::FLAG_NOCULL;

} // namespace

// The 2D twins of the authored effects must keep the same blend pairs:
// "sprite"/"sprite-plain" opaque, "sprite-alpha" premultiplied,
// "sprite-alphaplain" straight alpha.
const GL1_ShaderTemplate GL1_SHADER_TEMPLATES[13] = {
    {"unlit-plain", COLOR, GL_ONE, GL_ZERO},
    {"unlit-tex", TEXTURE, GL_ONE, GL_ZERO},
    {"unlit-tex-alpha", TEXTURE | NODEPTH, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"diff-plain", COLOR | LIGHTING, GL_ONE, GL_ZERO},
    {"diff-tex", LIGHTING | TEXTURE, GL_ONE, GL_ZERO},
    // Untextured although the name says otherwise.
    {"diff-tex-alpha", COLOR | LIGHTING | NODEPTH, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite", TEXTURE | NODEPTH | NOCULL, GL_ONE, GL_ZERO},
    {"sprite-alpha", TEXTURE | NODEPTH | NOCULL, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite-straightalpha", TEXTURE | NODEPTH | NOCULL, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"sprite-plain", COLOR | NODEPTH | NOCULL, GL_ONE, GL_ZERO},
    {"sprite-alphaplain", COLOR | NODEPTH | NOCULL, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {"lines-debug", COLOR | NODEPTH, GL_ONE, GL_ZERO},
    // The line sets of scene files; their vertex colours carry the alpha.
    {"lines-alpha", COLOR | NODEPTH, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
};

void createShaders(GL1_Context* context) {
    for (const GL1_ShaderTemplate& t : GL1_SHADER_TEMPLATES) {
        lang::Ptr<GL1_Shader_Default> shader = new GL1_Shader_Default(context, t.name, t.flags);
        shader->setBlend(t.blendSrc, t.blendDst);
        context->addShaderTemplate(shader);
    }
}

} // namespace gr
