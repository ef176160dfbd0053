/*
 * Owns one GL program and its vertex and fragment shader objects. The compile helpers turn source
 * into shader objects and throw with the info log on failure. createShaderProgram links the
 * shaders and records the attribute location of each vertex data type and of every active uniform
 * under its name. The scalar, vector, matrix and sampler setters remember the last value sent to
 * each location and skip the GL call when it is unchanged. setProgramObject clears those caches
 * and the saved locations whenever the program changes. GL_Primitive reads the static
 * sm_currentPlatformShader to find attribute locations.
 */
#include <GL/glew.h>

#include <gr/BaseTexture.h>
#include <gr/GraphicsException.h>
#include <gr/gl/GL_Shader_Platform.h>
#include <gr/gl/GL_State.h>

#include <cstring>

namespace gr {

namespace {

// Longest uniform name read back, with its NUL; longer names come back cut.
const int UNIFORM_NAME_SIZE = 32;

template <class GetLength, class GetLog>
lang::String infoLog(GLuint object, GetLength getLength, GetLog getLog) {
    // The reported length includes the terminating NUL; zero means there is no log.
    GLint size = 0;
    getLength(object, GL_INFO_LOG_LENGTH, &size);
    if (size <= 0)
        return lang::String();
    lang::Array<char> log;
    log.resize(size);
    GLsizei written = 0;
    getLog(object, size, &written, log.begin());
    // The written count excludes the NUL, so the string holds only the log text.
    return lang::String().assign(log.begin(), written);
}

unsigned compile(GLenum type, const lang::Array<char>& source, const lang::String& path, const char* failure) {
    const GLuint shader = glCreateShader(type);
    const GLchar* text = source.begin();
    // The length leaves out the array's last element, so the source must end with one terminating
    // character.
    const GLint length = source.size() - 1;
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        const lang::String log = infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        // A failed shader is deleted before throwing. The failure format receives the path as {0}
        // and the log as {1}.
        glDeleteShader(shader);
        lang::throwError(GraphicsException(lang::Format(failure, path, log)));
    }
    return shader;
}

// Hands over a shader object, deleting the one it replaces.
void replace(unsigned& held, unsigned shader) {
    // Handing over the object already held changes nothing; handing over 0 deletes the held object
    // and clears it.
    if (held != 0 && held != shader)
        glDeleteShader(held);
    held = shader;
}

bool equal(const math::float4& a, const math::float4& b) {
    // Uses exact equality, so -0 matches 0 and a NaN never matches and is always uploaded.
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

bool equal(const math::float4x4& a, const math::float4x4& b) {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (!(a.m[i][j] == b.m[i][j]))
                return false;
        }
    }
    return true;
}

} // namespace

// Static and shared by every instance; it stays null until a program is made current.
GL_Shader_Platform* GL_Shader_Platform::sm_currentPlatformShader = nullptr;

GL_Shader_Platform::GL_Shader_Platform() : m_vertexShader(0), m_pixelShader(0), m_programObject(0) {
    // A value of -1 marks an attribute that the program lacks.
    for (int& location : m_attribLocations)
        location = -1;
}

GL_Shader_Platform::~GL_Shader_Platform() {
    if (m_vertexShader)
        glDeleteShader(m_vertexShader);
    if (m_pixelShader)
        glDeleteShader(m_pixelShader);
    if (m_programObject)
        glDeleteProgram(m_programObject);
}

unsigned GL_Shader_Platform::compileVertexShader(const lang::Array<char>& source, const lang::String& path) {
    return compile(GL_VERTEX_SHADER, source, path, "Failed to compile vertex shader: {0}\n\n{1}");
}

unsigned GL_Shader_Platform::compilePixelShader(const lang::Array<char>& source, const lang::String& path) {
    return compile(GL_FRAGMENT_SHADER, source, path, "Failed to compile fragment shader: {0}\n\n{1}");
}

void GL_Shader_Platform::setVertexShader(unsigned shader) {
    replace(m_vertexShader, shader);
}

void GL_Shader_Platform::setPixelShader(unsigned shader) {
    replace(m_pixelShader, shader);
}

void GL_Shader_Platform::setProgramObject(unsigned program) {
    // Setting the same program keeps its caches and locations.
    if (program == m_programObject)
        return;
    if (m_programObject)
        glDeleteProgram(m_programObject);
    m_programObject = program;
    // The locations and caches belonged to the old program; kept, they would skip uploads the new
    // program needs.
    for (int& location : m_attribLocations)
        location = -1;
    m_uniforms.clear();
    m_floatCache.clear();
    m_vectorCache.clear();
    m_matrixCache.clear();
    m_samplerCache.clear();
}

void GL_Shader_Platform::createShaderProgram(unsigned vertexShader, unsigned pixelShader) {
    const GLuint program = glCreateProgram();
    glAttachShader(program, pixelShader);
    glAttachShader(program, vertexShader);
    // Compatibility profiles may draw nothing unless attribute 0 is in use.
    glBindAttribLocation(program, 0, VertexFormat::toString(VertexFormat::DT_POSITION));
    // The attribute binding is made before linking because bindings take effect only at link time.
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        const lang::String log = infoLog(program, glGetProgramiv, glGetProgramInfoLog);
        // On failure the new program is deleted and m_programObject keeps its previous value.
        glDeleteProgram(program);
        lang::throwError(GraphicsException(lang::Format("Failed to link shader!\n\n{0}", log)));
    }
    // Validation depends on the state at draw time; its verdict here means nothing.
    glValidateProgram(program);

    for (int type = 0; type < VertexFormat::DATATYPE_COUNT; ++type)
        m_attribLocations[type] = glGetAttribLocation(program, VertexFormat::toString(VertexFormat::DataType(type)));

    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[UNIFORM_NAME_SIZE] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, i, UNIFORM_NAME_SIZE, &length, &size, &type, name);
        // An array reports its first element, "NAME[0]".
        if (char* bracket = std::strchr(name, '['))
            *bracket = 0;
        // Querying with the trimmed name returns the location of an array's first element.
        m_uniforms.add(lang::Tuple<int, lang::String>(glGetUniformLocation(program, name), name));
    }
    m_programObject = program;
}

int GL_Shader_Platform::uniformLocation(const char* name) const {
    // A linear search that returns -1 for an unknown name, which every setter ignores.
    for (const auto& uniform : m_uniforms) {
        if (std::strcmp(uniform.second.c_str(), name) == 0)
            return uniform.first;
    }
    return -1;
}

void GL_Shader_Platform::setFloat(int location, float value) {
    if (location == -1)
        return;
    // glUniform writes to the current program, so these setters assume this program is current.
    float& cached = m_floatCache[location];
    if (cached == value)
        return;
    cached = value;
    glUniform1f(location, value);
}

void GL_Shader_Platform::setVector(int location, const math::float4& value) {
    if (location == -1)
        return;
    math::float4& cached = m_vectorCache[location];
    if (equal(cached, value))
        return;
    cached = value;
    glUniform4f(location, value.x, value.y, value.z, value.w);
}

void GL_Shader_Platform::setMatrix(int location, const math::float4x4& value) {
    if (location == -1)
        return;
    math::float4x4& cached = m_matrixCache[location];
    if (equal(cached, value))
        return;
    cached = value;
    // With transpose set to GL_FALSE, GL reads the 16 floats as columns, so row i of value is sent
    // as column i.
    const math::float4x4 columns = value.transpose();
    glUniformMatrix4fv(location, 1, GL_FALSE, &columns.m[0][0]);
}

void GL_Shader_Platform::setMatrixArray(int location, const math::float4x4* matrices, int count) {
    if (location == -1)
        return;
    // Arrays bypass the cache and are sent in their stored order on every call.
    glUniformMatrix4fv(location, count, GL_FALSE, count > 0 ? &matrices->m[0][0] : nullptr);
}

void GL_Shader_Platform::setTexture(int location, BaseTexture* texture, int unit) {
    if (location == -1)
        return;
    // The texture is bound on every call, even when the sampler's unit is cached; a null texture
    // binds 0.
    GL_State::bindTexture(unit, texture ? texture->glTextureName() : 0);
    unsigned& cached = m_samplerCache[location];
    // Only the sampler's unit number is cached.
    if (cached == unsigned(unit))
        return;
    cached = unit;
    glUniform1i(location, unit);
}

float GL_Shader_Platform::getFloat(int location) const {
    float value = 0;
    // A location of -1 reads back as zero.
    if (location != -1)
        glGetUniformfv(m_programObject, location, &value);
    return value;
}

math::float4 GL_Shader_Platform::getVector(int location) const {
    math::float4 value(0, 0, 0, 0);
    if (location != -1)
        glGetUniformfv(m_programObject, location, &value.x);
    return value;
}

math::float4x4 GL_Shader_Platform::getMatrix(int location) const {
    math::float4x4 columns(0.0f);
    if (location != -1)
        glGetUniformfv(m_programObject, location, &columns.m[0][0]);
    // Transposed back, so the result matches the layout that setMatrix takes.
    return columns.transpose();
}

} // namespace gr
