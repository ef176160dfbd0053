/*
 * An effect shader whose techniques and passes GL_EffectParser fills from a file. Parameters set
 * by name are kept in per-type name and value tables and reach GL only in beginPass, which begins
 * the selected pass and pushes every stored value to that pass's program. begin flushes the
 * context's batch and returns the pass count of the current technique, or 0 when the shader is
 * disabled or has no valid technique. Callers then pair beginPass and endPass for each pass before
 * end. When a sort mode is set, world, bone and camera values are also forwarded to the context.
 */
#include <gr/BackEndContext.h>
#include <gr/GraphicsException.h>
#include <gr/gl/GL_EffectParser.h>
#include <gr/gl/GL_Shader.h>
#include <lang/Integer.h>

#include <cstring>

namespace gr {

namespace {

// addProperty stores the matching index as the SortType, so this order must follow the SortType
// enumeration.
const char* const SORT_NAMES[] = {"none", "backtofront", "fronttoback", "insideout", "outsidein"};

template <class V>
V* find(lang::Array<lang::Tuple<lang::String, V> >& table, const char* name) {
    for (auto& entry : table) {
        if (std::strcmp(entry.first.c_str(), name) == 0)
            return &entry.second;
    }
    return nullptr;
}

template <class V>
V& findOrAdd(lang::Array<lang::Tuple<lang::String, V> >& table, const char* name) {
    if (V* value = find(table, name))
        return *value;
    table.add(lang::Tuple<lang::String, V>(name, V()));
    return table[table.size() - 1].second;
}

template <class V>
V valueOf(lang::Array<lang::Tuple<lang::String, V> >& table, const char* name) {
    const V* value = find(table, name);
    return value ? *value : V();
}

// Treats both null and an empty string as empty.
bool isEmpty(const char* name) {
    return !name || !*name;
}

} // namespace

GL_Shader::GL_Shader(BackEndContext* context, const lang::String& name, const lang::String& path)
    : m_context(context), m_sort(SORT_NONE), m_priority(0), m_technique(0), m_pass(nullptr), m_enabled(false) {
    // The shader is marked enabled only after parsing has returned.
    GL_EffectParser::readEffect(name, path, this);
    m_enabled = true;
}

// Each technique is copied into a new GL_Technique. m_pass starts null because no pass is begun on
// the copy.
GL_Shader::GL_Shader(const GL_Shader& other)
    : Shader(), m_context(other.m_context), m_name(other.m_name), m_filePath(other.m_filePath),
      m_sort(other.m_sort), m_priority(other.m_priority), m_technique(other.m_technique), m_pass(nullptr),
      m_enabled(other.m_enabled), m_floatParams(other.m_floatParams), m_vectorParams(other.m_vectorParams),
      m_matrixParams(other.m_matrixParams), m_matrixArrayParams(other.m_matrixArrayParams),
      m_textureParams(other.m_textureParams) {
    for (const lang::Ptr<GL_Technique>& technique : other.m_techniques)
        m_techniques.add(new GL_Technique(*technique));
}

GL_Shader::~GL_Shader() = default;

void GL_Shader::addProperty(const lang::String& name, const lang::String& value) {
    // Property names and sort values are case-insensitive. A priority is truncated to int8_t, so
    // 300 becomes 44.
    const lang::String key = name.toLowerCase();
    if (key == "priority") {
        m_priority = int8_t(lang::Integer::parse(value.c_str()));
        return;
    }
    // Any key other than priority or sort throws.
    if (key != "sort")
        lang::throwError(GraphicsException(lang::Format("Unknown property for shader: {0}", name)));
    const lang::String mode = value.toLowerCase();
    for (int i = 0; i < int(sizeof SORT_NAMES / sizeof SORT_NAMES[0]); ++i) {
        if (mode == SORT_NAMES[i]) {
            m_sort = SortType(i);
            return;
        }
    }
    lang::throwError(GraphicsException(lang::Format("Unknown sort mode {0}", value)));
}

void GL_Shader::reset() {
    // After reset, begin returns 0 until reload reads the effect again.
    m_enabled = false;
    m_techniques.clear();
    m_technique = 0;
    m_pass = nullptr;
}

void GL_Shader::reload() {
    // The parameter tables are kept, so values set earlier survive a reload. The technique index
    // is also kept, so it selects by position in the reloaded list.
    m_techniques.clear();
    GL_EffectParser::readEffect(m_name, m_filePath, this);
    m_enabled = true;
}

void GL_Shader::setTechnique(const char* name) {
    // A null or empty name selects the technique called "Default".
    if (isEmpty(name))
        name = "Default";
    for (int i = 0; i < m_techniques.size(); ++i) {
        if (std::strcmp(m_techniques[i]->name().c_str(), name) == 0) {
            m_technique = i;
            m_enabled = true;
            return;
        }
    }
    // An unknown name disables the shader; currentPasses then returns null, so begin returns 0.
    m_technique = -1;
    m_enabled = false;
}

bool GL_Shader::hasTechnique(const char* name) {
    // Unlike setTechnique, an empty name does not fall back to "Default" here.
    if (isEmpty(name))
        return false;
    for (const lang::Ptr<GL_Technique>& technique : m_techniques) {
        if (std::strcmp(technique->name().c_str(), name) == 0)
            return true;
    }
    return false;
}

void GL_Shader::setTexture(ParamType param, BaseTexture* texture) {
    // The ParamType overloads store values under toString of the parameter, so both routes share
    // one entry.
    setTexture(toString(param), texture);
}

void GL_Shader::setTexture(const char* name, BaseTexture* texture) {
    findOrAdd(m_textureParams, name) = texture;
}

void GL_Shader::setMatrix(ParamType param, const math::float4x4& value) {
    // The world matrix goes to the context for sorting only when a sort mode is set.
    if (m_sort != SORT_NONE && param == WORLDTM)
        m_context->setSortWorldTransform(value);
    setMatrix(toString(param), value);
}

void GL_Shader::setMatrix(const char* name, const math::float4x4& value) {
    findOrAdd(m_matrixParams, name) = value;
}

void GL_Shader::setMatrixArray(ParamType param, math::float4x4** matrices, int count) {
    // Bones are forwarded for every sort mode except none and inside-out; a negative count is sent
    // as 0.
    if (m_sort != SORT_NONE && m_sort != SORT_INSIDEOUT && param == BONEWORLDTM)
        m_context->setSortBones(matrices, count > 0 ? count : 0);
    setMatrixArray(toString(param), matrices, count);
}

void GL_Shader::setMatrixArray(const char* name, math::float4x4** matrices, int count) {
    lang::Array<math::float4x4>& array = findOrAdd(m_matrixArrayParams, name);
    // A negative count gives an empty array. The matrices are copied out of the pointers, so the
    // caller's storage need not outlive this call.
    array.resize(count > 0 ? count : 0);
    for (int i = 0; i < array.size(); ++i)
        array[i] = *matrices[i];
}

void GL_Shader::setVector(ParamType param, const math::float4& value) {
    if (m_sort != SORT_NONE && param == CAMERAP)
        m_context->setSortCameraPosition(value);
    setVector(toString(param), value);
}

void GL_Shader::setVector(const char* name, const math::float4& value) {
    findOrAdd(m_vectorParams, name) = value;
}

void GL_Shader::setFloat(ParamType param, float value) {
    setFloat(toString(param), value);
}

void GL_Shader::setFloat(const char* name, float value) {
    findOrAdd(m_floatParams, name) = value;
}

BaseTexture* GL_Shader::getTexture(const char* name) {
    return valueOf(m_textureParams, name);
}

math::float4x4 GL_Shader::getMatrix(const char* name) {
    return valueOf(m_matrixParams, name);
}

math::float4 GL_Shader::getVector(const char* name) {
    return valueOf(m_vectorParams, name);
}

float GL_Shader::getFloat(const char* name) {
    return valueOf(m_floatParams, name);
}

lang::Array<lang::Ptr<GL_Pass> >* GL_Shader::currentPasses() {
    // Returns null for -1, the value left by a failed setTechnique, and for any index past the
    // end.
    if (m_technique < 0 || m_technique >= m_techniques.size())
        return nullptr;
    return &m_techniques[m_technique]->passes();
}

int GL_Shader::begin() {
    lang::Array<lang::Ptr<GL_Pass> >* passes = currentPasses();
    if (!m_enabled || !passes)
        return 0;
    // Pending batched work is flushed before the caller starts this shader's passes.
    m_context->flushBatch();
    return passes->size();
}

void GL_Shader::beginPass(int pass) {
    lang::Array<lang::Ptr<GL_Pass> >* passes = currentPasses();
    // An out-of-range pass does nothing and sets nothing.
    if (!passes || pass < 0 || pass >= passes->size())
        return;
    m_pass = (*passes)[pass];
    m_pass->begin();
    GL_Shader_Platform* program = m_pass->platform();
    for (const auto& param : m_floatParams)
        program->setFloat(param.first.c_str(), param.second);
    for (const auto& param : m_vectorParams)
        program->setVector(param.first.c_str(), param.second);
    for (const auto& param : m_matrixParams)
        program->setMatrix(param.first.c_str(), param.second);
    // Texture units follow table order: the first name ever set gets unit 0, the next unit 1, and
    // so on.
    for (int unit = 0; unit < m_textureParams.size(); ++unit)
        program->setTexture(m_textureParams[unit].first.c_str(), m_textureParams[unit].second, unit);
    for (const auto& param : m_matrixArrayParams)
        program->setMatrixArray(param.first.c_str(), param.second.begin(), param.second.size());
}

void GL_Shader::endPass() {
    // Calling endPass when no pass has begun does nothing.
    if (!m_pass)
        return;
    m_pass->end();
    m_pass = nullptr;
}

} // namespace gr
