// libFuzzer target for effect text: the include finder, the tokenizer and the
// parser each get the input, and a lang::Exception is the only failure they may
// report. The parser reads files beside an effect path in a folder of its own,
// which is empty; inputs naming ".." are skipped, so no file outside it opens.
// OpenGL is the recording fake.
#include "../../../zo-core/tests/TempFolder.h"
#include "../support/GLFake.h"
#include "../support/StubBackEndContext.h"

#include <gr/gl/GL_EffectParser.h>
#include <gr/gl/GL_Shader.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

struct Target {
    TempFolder folder;
    std::string effect;
    StubBackEndContext context;
    lang::Ptr<gr::GL_Shader> shader;

    // A shader needs an effect that draws; its files go once it is read.
    Target() : effect(folder.write("e.fx", "technique T { pass P { VertexShader = v.glsl; PixelShader = p.glsl; } }")) {
        // Its programs compile and link through the fake driver, whose entry points a reset sets.
        glfake::reset();
        folder.write("v.glsl", "V");
        folder.write("p.glsl", "P");
        shader = new gr::GL_Shader(&context, "e", effect.c_str());
        for (const char* name : {"e.fx", "v.glsl", "p.glsl"})
            std::filesystem::remove(folder.path(name));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find("..") != std::string::npos)
        return 0;
    static Target target;

    lang::String name;
    int begin = 0;
    int lineEnd = 0;
    try {
        gr::GL_EffectParser::findIncludeFilename(text.c_str(), target.effect.c_str(), name, &begin, &lineEnd);
    } catch (const lang::Exception&) {
    }

    lang::Array<lang::String> tokens;
    lang::Array<int> lines;
    gr::GL_EffectParser::tokenize(text.c_str(), tokens, lines);
    try {
        gr::GL_EffectParser::parse(target.effect.c_str(), tokens, lines, {}, target.shader);
    } catch (const lang::Exception&) {
    }
    target.shader->reset();
    return 0;
}
