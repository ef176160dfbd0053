/*
 * Implements FakeShader's recording. Each value setter builds a FakeShaderValue, and set() appends
 * a readable call line to calls and stores the value in m_values under a key. The key is the
 * parameter name, or gr::Shader::toString of a ParamType. The getters read m_values back, padding
 * missing or short float lists with zeros. begin() and beginPass() are logged too; begin() answers
 * passes only for a known technique, and beginPass() throws while failBeginPass is set.
 */
#include "FakeShader.h"

#include <gr/GraphicsException.h>
#include <gr/Texture.h>

#include <cstdio>

namespace {

std::string quoted(const char* name) {
    return "\"" + std::string(name) + "\"";
}

std::string typeLabel(gr::Shader::ParamType param) {
    return gr::Shader::toString(param);
}

FakeShaderValue floats(const float* data, size_t count) {
    FakeShaderValue value;
    value.floats.assign(data, data + count);
    return value;
}

// An empty float list is printed as a texture: "null" for none, the quoted name for a plain
// texture, and "cube" for any other class id.
std::string text(const FakeShaderValue& value) {
    if (value.floats.empty()) {
        if (!value.texture)
            return "null";
        if (value.texture->classId() == gr::ContextObject::CLASSID_TEXTURE)
            return quoted(static_cast<gr::Texture*>(value.texture)->getName().c_str());
        return "cube";
    }
    std::string out;
    for (size_t i = 0; i < value.floats.size(); ++i) {
        char number[32];
        // Values are separated by spaces, and each new group of four starts with a comma: 1 2 3 4
        // 5 prints as "1 2 3 4, 5".
        std::snprintf(number, sizeof number, "%s%g", i == 0 ? "" : i % 4 ? " " : ", ", value.floats[i]);
        out += number;
    }
    return out;
}

} // namespace

void FakeShader::set(const char* op, const std::string& key, const std::string& label, FakeShaderValue value) {
    calls.push_back(std::string(op) + "(" + label + ", " + text(value) + ")");
    // A later call on the same key replaces the stored value, while calls keeps every call.
    m_values[key] = std::move(value);
}

void FakeShader::setTechnique(const char* name) {
    m_technique = name;
    calls.push_back("setTechnique(" + quoted(name) + ")");
}

void FakeShader::setTexture(ParamType param, gr::BaseTexture* texture) {
    FakeShaderValue value;
    value.texture = texture;
    set("setTexture", toString(param), typeLabel(param), value);
}

void FakeShader::setTexture(const char* name, gr::BaseTexture* texture) {
    FakeShaderValue value;
    value.texture = texture;
    set("setTexture", name, quoted(name), value);
}

void FakeShader::setMatrix(ParamType param, const math::float4x4& value) {
    set("setMatrix", toString(param), typeLabel(param), floats(&value.m[0][0], 16));
}

void FakeShader::setMatrix(const char* name, const math::float4x4& value) {
    set("setMatrix", name, quoted(name), floats(&value.m[0][0], 16));
}

void FakeShader::setMatrixArray(ParamType param, math::float4x4** matrices, int count) {
    FakeShaderValue value;
    for (int i = 0; i < count; ++i)
        value.floats.insert(value.floats.end(), &matrices[i]->m[0][0], &matrices[i]->m[0][0] + 16);
    set("setMatrixArray", toString(param), typeLabel(param), value);
}

void FakeShader::setVector(ParamType param, const math::float4& value) {
    set("setVector", toString(param), typeLabel(param), floats(&value.x, 4));
}

void FakeShader::setVector(const char* name, const math::float4& value) {
    set("setVector", name, quoted(name), floats(&value.x, 4));
}

void FakeShader::setFloat(ParamType param, float value) {
    set("setFloat", toString(param), typeLabel(param), floats(&value, 1));
}

void FakeShader::setFloat(const char* name, float value) {
    set("setFloat", name, quoted(name), floats(&value, 1));
}

std::vector<float> FakeShader::floatsOf(const char* name, size_t count) const {
    auto it = m_values.find(name);
    // A name never set reads as zeros, and the copy is padded or cut to count, so reading a float
    // as a vector gives it in x and zeros after.
    std::vector<float> out = it == m_values.end() ? std::vector<float>() : it->second.floats;
    out.resize(count, 0.f);
    return out;
}

gr::BaseTexture* FakeShader::getTexture(const char* name) {
    auto it = m_values.find(name);
    return it == m_values.end() ? nullptr : it->second.texture;
}

math::float4x4 FakeShader::getMatrix(const char* name) {
    std::vector<float> v = floatsOf(name, 16);
    math::float4x4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = v[i];
    return m;
}

math::float4 FakeShader::getVector(const char* name) {
    std::vector<float> v = floatsOf(name, 4);
    return math::float4(v[0], v[1], v[2], v[3]);
}

float FakeShader::getFloat(const char* name) {
    return floatsOf(name, 1)[0];
}

int FakeShader::begin() {
    calls.push_back("begin()");
    // An empty techniques set counts every name as known, including the empty technique before
    // setTechnique is called.
    return known(m_technique) ? passes : 0;
}

void FakeShader::beginPass(int pass) {
    calls.push_back("beginPass(" + std::to_string(pass) + ")");
    if (failBeginPass)
        throw gr::GraphicsException(lang::Format("Pass failed: {0}", pass));
}
