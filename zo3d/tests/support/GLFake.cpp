/*
 * Stands in for OpenGL and GLEW in tests. Each OpenGL entry point logs one formatted line to a
 * global call list, and a Profile decides what queries answer and which GLEW function pointers and
 * flags glewInit() sets. reset() copies a profile, forgets the calls and every set of live object
 * names, and then runs glewInit() again, so pointer availability follows the new profile. Object
 * names come from generate(), which keeps a set of live names for each kind. Shader and program
 * queries answer from the profile's status flags, logs, attributes and uniform table.
 */
#include "GLFake.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <set>

namespace glfake {
namespace {

// Read by glewInit() and by the query functions; edits through profile() reach the GLEW pointers
// and flags only at the next glewInit().
Profile g_profile;
// Every recorded call, one line each, in call order; cleared by reset() and clearCalls().
std::vector<std::string> g_calls;
// Live names per object kind; a delete frees a name so the next generate of that kind can hand it
// out again.
std::set<GLuint> g_textures;
std::set<GLuint> g_buffers;
std::set<GLuint> g_framebuffers;
std::set<GLuint> g_renderbuffers;

// The format attribute lets the compiler check each record() call's arguments against its printf
// format.
void record(const char* format, ...) __attribute__((format(printf, 1, 2)));

void record(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // A line longer than 511 characters is cut by vsnprintf, not rejected.
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_calls.push_back(line);
}

// Hands out the lowest free names, as a driver may: a new context starts again from 1.
void generate(std::set<GLuint>& live, GLsizei n, GLuint* names) {
    // Each name is the lowest one not live, found by counting up from 1: with 1 and 3 live, two
    // new names are 2 and 4. Name 0 is never handed out.
    for (GLsizei i = 0; i < n; ++i) {
        GLuint name = 1;
        while (live.count(name))
            ++name;
        live.insert(name);
        names[i] = name;
    }
}

// Names that are not live are ignored, so deleting 0 or deleting a name twice changes nothing.
void remove(std::set<GLuint>& live, GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i)
        live.erase(names[i]);
}

// Entry points reached through GLEW pointers only log; glewInit() installs each one or null
// according to the profile.
void GLAPIENTRY fakeActiveTexture(GLenum texture) {
    record("glActiveTexture(0x%x)", texture);
}

void GLAPIENTRY fakeClientActiveTexture(GLenum texture) {
    record("glClientActiveTexture(0x%x)", texture);
}

void GLAPIENTRY fakeBlendEquation(GLenum mode) {
    record("glBlendEquation(0x%x)", mode);
}

void GLAPIENTRY fakeUseProgram(GLuint program) {
    record("glUseProgram(%u)", program);
}

void GLAPIENTRY fakeBindBuffer(GLenum target, GLuint buffer) {
    record("glBindBuffer(0x%x, %u)", target, buffer);
}

void GLAPIENTRY fakeGenBuffers(GLsizei n, GLuint* buffers) {
    // Only the count is logged; the names handed out come from the buffer set.
    record("glGenBuffers(%d)", n);
    generate(g_buffers, n, buffers);
}

void GLAPIENTRY fakeDeleteBuffers(GLsizei n, const GLuint* buffers) {
    record("glDeleteBuffers(%d)", n);
    remove(g_buffers, n, buffers);
}

void GLAPIENTRY fakeCompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width,
                                         GLsizei height, GLint border, GLsizei imageSize, const void* data) {
    record("glCompressedTexImage2D(0x%x, %d, 0x%x, %d, %d, %d, %d, %p)", target, level, internalFormat, width, height,
           border, imageSize, data);
}

void GLAPIENTRY fakeBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    // The size is cast to long to match %ld.
    record("glBufferData(0x%x, %ld, %p, 0x%x)", target, long(size), data, usage);
}

void GLAPIENTRY fakeEnableVertexAttribArray(GLuint index) {
    record("glEnableVertexAttribArray(%u)", index);
}

void GLAPIENTRY fakeDisableVertexAttribArray(GLuint index) {
    record("glDisableVertexAttribArray(%u)", index);
}

void GLAPIENTRY fakeVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                        const void* pointer) {
    record("glVertexAttribPointer(%u, %d, 0x%x, %d, %d, %p)", index, size, type, normalized, stride, pointer);
}

// The framebuffer entry points exist twice, core and EXT, with the same arguments; the record names which.
template <const char* SUFFIX> struct Framebuffers {
    // SUFFIX is CORE or EXT, and both instantiations share g_framebuffers and g_renderbuffers, so
    // a name generated through one family stays live for the other.
    static void GLAPIENTRY gen(GLsizei n, GLuint* names) {
        record("glGenFramebuffers%s(%d)", SUFFIX, n);
        generate(g_framebuffers, n, names);
    }
    static void GLAPIENTRY bind(GLenum target, GLuint name) {
        record("glBindFramebuffer%s(0x%x, %u)", SUFFIX, target, name);
    }
    static void GLAPIENTRY texture2D(GLenum target, GLenum attachment, GLenum texTarget, GLuint texture, GLint level) {
        record("glFramebufferTexture2D%s(0x%x, 0x%x, 0x%x, %u, %d)", SUFFIX, target, attachment, texTarget, texture,
               level);
    }
    static void GLAPIENTRY remove(GLsizei n, const GLuint* names) {
        record("glDeleteFramebuffers%s(%d)", SUFFIX, n);
        // Qualified because the member named remove hides the namespace-level function.
        glfake::remove(g_framebuffers, n, names);
    }
    static void GLAPIENTRY genRenderbuffers(GLsizei n, GLuint* names) {
        record("glGenRenderbuffers%s(%d)", SUFFIX, n);
        generate(g_renderbuffers, n, names);
    }
    static void GLAPIENTRY bindRenderbuffer(GLenum target, GLuint name) {
        record("glBindRenderbuffer%s(0x%x, %u)", SUFFIX, target, name);
    }
    static void GLAPIENTRY storage(GLenum target, GLenum format, GLsizei width, GLsizei height) {
        record("glRenderbufferStorage%s(0x%x, 0x%x, %d, %d)", SUFFIX, target, format, width, height);
    }
    static void GLAPIENTRY renderbuffer(GLenum target, GLenum attachment, GLenum rbTarget, GLuint name) {
        record("glFramebufferRenderbuffer%s(0x%x, 0x%x, 0x%x, %u)", SUFFIX, target, attachment, rbTarget, name);
    }
    static void GLAPIENTRY removeRenderbuffers(GLsizei n, const GLuint* names) {
        record("glDeleteRenderbuffers%s(%d)", SUFFIX, n);
        glfake::remove(g_renderbuffers, n, names);
    }
};
// A string literal cannot be a template argument, so the suffixes are named arrays with static
// storage.
constexpr char CORE[] = "";
constexpr char EXT[] = "EXT";
// Shaders and programs share one space of names, as in OpenGL.
std::set<GLuint> g_shaderObjects;
// glCreateShader records each shader's type, and GL_SHADER_TYPE queries answer from it; a name
// never created reads as 0 because operator[] inserts a zero entry.
std::map<GLuint, GLenum> g_shaderTypes;

// Programs and shaders draw from the same set, so a program created right after shader 1 gets 2.
GLuint newShaderObject() {
    GLuint name = 0;
    generate(g_shaderObjects, 1, &name);
    return name;
}

// Escapes line breaks so that a call stays one line.
std::string escaped(const GLchar* text, GLint length) {
    std::string out;
    // A negative length means the text ends at its NUL, which is also how glShaderSource treats a
    // null lengths array; otherwise exactly length characters are taken.
    for (GLint i = 0; length < 0 ? text[i] != 0 : i < length; ++i)
        out += text[i] == '\n' ? std::string("\\n") : std::string(1, text[i]);
    return out;
}

void copyLog(const std::string& log, GLsizei size, GLsizei* length, GLchar* out) {
    // Copies at most size - 1 characters and puts a NUL after them: a 10-character log into a
    // buffer of 4 gives 3 characters, a NUL and *length 3.
    const GLsizei n = std::min<GLsizei>(size - 1, GLsizei(log.size()));
    log.copy(out, size_t(n));
    out[n] = 0;
    if (length)
        *length = n;
}

GLint logLength(const std::string& log) {
    // The terminating NUL is counted and an empty log gives 0, so "error" answers 6.
    return log.empty() ? 0 : GLint(log.size() + 1);
}

GLuint GLAPIENTRY fakeCreateShader(GLenum type) {
    record("glCreateShader(0x%x)", type);
    const GLuint name = newShaderObject();
    g_shaderTypes[name] = type;
    return name;
}

void GLAPIENTRY fakeShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
    std::string text;
    for (GLsizei i = 0; i < count; ++i)
        text += escaped(strings[i], lengths ? lengths[i] : -1);
    // Sources are joined with no separator and line breaks are escaped, so the whole source fits
    // on the one log line.
    record("glShaderSource(%u, %d, \"%s\")", shader, count, text.c_str());
}

void GLAPIENTRY fakeCompileShader(GLuint shader) {
    record("glCompileShader(%u)", shader);
}

// Only compile status, log length and shader type have answers; any other query writes 0. Status
// and log are the same for every shader.
void GLAPIENTRY fakeGetShaderiv(GLuint shader, GLenum name, GLint* value) {
    record("glGetShaderiv(%u, 0x%x)", shader, name);
    *value = name == GL_COMPILE_STATUS ? g_profile.compiles
           : name == GL_INFO_LOG_LENGTH ? logLength(g_profile.compileLog)
           : name == GL_SHADER_TYPE     ? GLint(g_shaderTypes[shader])
                                        : 0;
}

void GLAPIENTRY fakeGetShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* log) {
    record("glGetShaderInfoLog(%u, %d)", shader, size);
    // The log comes from the profile, so every shader reports the same text.
    copyLog(g_profile.compileLog, size, length, log);
}

void GLAPIENTRY fakeDeleteShader(GLuint shader) {
    record("glDeleteShader(%u)", shader);
    // Frees the name for the next shader or program.
    g_shaderObjects.erase(shader);
}

GLuint GLAPIENTRY fakeCreateProgram() {
    record("glCreateProgram()");
    return newShaderObject();
}

void GLAPIENTRY fakeAttachShader(GLuint program, GLuint shader) {
    record("glAttachShader(%u, %u)", program, shader);
}

void GLAPIENTRY fakeBindAttribLocation(GLuint program, GLuint index, const GLchar* name) {
    record("glBindAttribLocation(%u, %u, %s)", program, index, name);
}

void GLAPIENTRY fakeLinkProgram(GLuint program) {
    record("glLinkProgram(%u)", program);
}

void GLAPIENTRY fakeValidateProgram(GLuint program) {
    record("glValidateProgram(%u)", program);
}

// Link status, log length and uniform count come from the profile, whatever the program; other
// queries write 0.
void GLAPIENTRY fakeGetProgramiv(GLuint program, GLenum name, GLint* value) {
    record("glGetProgramiv(%u, 0x%x)", program, name);
    *value = name == GL_LINK_STATUS       ? g_profile.links
           : name == GL_INFO_LOG_LENGTH   ? logLength(g_profile.linkLog)
           : name == GL_ACTIVE_UNIFORMS   ? GLint(g_profile.uniforms.size())
                                          : 0;
}

void GLAPIENTRY fakeGetProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, GLchar* log) {
    record("glGetProgramInfoLog(%u, %d)", program, size);
    copyLog(g_profile.linkLog, size, length, log);
}

void GLAPIENTRY fakeDeleteProgram(GLuint program) {
    record("glDeleteProgram(%u)", program);
    g_shaderObjects.erase(program);
}

GLint GLAPIENTRY fakeGetAttribLocation(GLuint program, const GLchar* name) {
    record("glGetAttribLocation(%u, %s)", program, name);
    // Locations are looked up by name in the profile; a name it lacks returns -1, as a missing
    // attribute does.
    const auto it = g_profile.attributes.find(name);
    return it == g_profile.attributes.end() ? -1 : it->second;
}

// Names come back cut to the buffer, as drivers do.
void GLAPIENTRY fakeGetActiveUniform(GLuint program, GLuint index, GLsizei size, GLsizei* length, GLint* count,
                                     GLenum* type, GLchar* name) {
    record("glGetActiveUniform(%u, %u, %d)", program, index, size);
    // The name is copied like a log, so a buffer of 5 returns its first 4 characters. The reported
    // count and type are always 1 and GL_FLOAT, whatever the profile holds.
    copyLog(g_profile.uniforms[index].first, size, length, name);
    *count = 1;
    *type = GL_FLOAT;
}

// An array answers to its bare name as to "NAME[0]".
GLint GLAPIENTRY fakeGetUniformLocation(GLuint program, const GLchar* name) {
    // With "bones[0]" in the profile, both "bones" and "bones[0]" find its location; the first
    // match in profile order wins.
    record("glGetUniformLocation(%u, %s)", program, name);
    for (const auto& uniform : g_profile.uniforms) {
        if (uniform.first == name || uniform.first == std::string(name) + "[0]")
            return uniform.second;
    }
    return -1;
}

void GLAPIENTRY fakeUniform1f(GLint location, GLfloat v) {
    // %g drops trailing zeros: 0.5 logs as 0.5 and 1.0 as 1.
    record("glUniform1f(%d, %g)", location, v);
}

void GLAPIENTRY fakeUniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    record("glUniform4f(%d, %g, %g, %g, %g)", location, x, y, z, w);
}

void GLAPIENTRY fakeUniform1i(GLint location, GLint v) {
    record("glUniform1i(%d, %d)", location, v);
}

// The values in memory order, four to a group.
void GLAPIENTRY fakeUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) {
    std::string text;
    // count matrices give 16 * count values in memory order: the values 0 to 15 print as "0 1 2 3,
    // 4 5 6 7, 8 9 10 11, 12 13 14 15".
    for (GLsizei i = 0; i < 16 * count; ++i) {
        char number[32];
        snprintf(number, sizeof number, "%s%g", i == 0 ? "" : i % 4 ? " " : ", ", values[i]);
        text += number;
    }
    record("glUniformMatrix4fv(%d, %d, %d, %s)", location, count, transpose, text.c_str());
}

void GLAPIENTRY fakeGetUniformfv(GLuint program, GLint location, GLfloat* values) {
    record("glGetUniformfv(%u, %d)", program, location);
    // Only the first element is written, and it is always 0.
    values[0] = 0;
}

} // namespace

// Queries these maps do not hold answer 0 from glGetIntegerv and null from glGetString.
Profile::Profile()
    : integers{{GL_MAX_TEXTURE_SIZE, 16384},
               {GL_MAX_TEXTURE_IMAGE_UNITS, 32},
               {GL_MAX_TEXTURE_UNITS, 8},
               {GL_MAX_TEXTURE_COORDS, 8}},
      strings{{GL_VENDOR, "Mesa"},
              {GL_RENDERER, "llvmpipe (LLVM 15.0.6, 256 bits)"},
              {GL_VERSION, "4.5 (Compatibility Profile) Mesa 22.3.6"},
              {GL_SHADING_LANGUAGE_VERSION, "4.50"}} {}

// The profile is copied before glewInit() runs, because glewInit() reads g_profile to pick
// pointers and flags; the cleared name sets make numbering start again from 1.
void reset(const Profile& profile) {
    g_profile = profile;
    g_calls.clear();
    g_textures.clear();
    g_buffers.clear();
    g_framebuffers.clear();
    g_renderbuffers.clear();
    g_shaderObjects.clear();
    g_shaderTypes.clear();
    glewInit();
}

// Edits through this reference change query answers at once, but change GLEW pointers and flags
// only at the next glewInit() or reset().
Profile& profile() {
    return g_profile;
}

const std::vector<std::string>& calls() {
    return g_calls;
}

// Each call is followed by a newline, so an empty log gives an empty string.
std::string callText() {
    std::string text;
    for (const std::string& call : g_calls)
        text += call + "\n";
    return text;
}

void clearCalls() {
    g_calls.clear();
}

} // namespace glfake

using glfake::record;

// GLEW's entry-point pointers and flags, set by glewInit as the real library does.
PFNGLACTIVETEXTUREPROC __glewActiveTexture = nullptr;
PFNGLCLIENTACTIVETEXTUREPROC __glewClientActiveTexture = nullptr;
PFNGLBLENDEQUATIONPROC __glewBlendEquation = nullptr;
PFNGLUSEPROGRAMPROC __glewUseProgram = nullptr;
PFNGLBINDBUFFERPROC __glewBindBuffer = nullptr;
PFNGLGENBUFFERSPROC __glewGenBuffers = nullptr;
PFNGLDELETEBUFFERSPROC __glewDeleteBuffers = nullptr;
PFNGLCOMPRESSEDTEXIMAGE2DPROC __glewCompressedTexImage2D = nullptr;
PFNGLBUFFERDATAPROC __glewBufferData = nullptr;
PFNGLENABLEVERTEXATTRIBARRAYPROC __glewEnableVertexAttribArray = nullptr;
PFNGLDISABLEVERTEXATTRIBARRAYPROC __glewDisableVertexAttribArray = nullptr;
PFNGLVERTEXATTRIBPOINTERPROC __glewVertexAttribPointer = nullptr;
PFNGLGENFRAMEBUFFERSPROC __glewGenFramebuffers = nullptr;
PFNGLBINDFRAMEBUFFERPROC __glewBindFramebuffer = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DPROC __glewFramebufferTexture2D = nullptr;
PFNGLDELETEFRAMEBUFFERSPROC __glewDeleteFramebuffers = nullptr;
PFNGLGENRENDERBUFFERSPROC __glewGenRenderbuffers = nullptr;
PFNGLBINDRENDERBUFFERPROC __glewBindRenderbuffer = nullptr;
PFNGLRENDERBUFFERSTORAGEPROC __glewRenderbufferStorage = nullptr;
PFNGLFRAMEBUFFERRENDERBUFFERPROC __glewFramebufferRenderbuffer = nullptr;
PFNGLDELETERENDERBUFFERSPROC __glewDeleteRenderbuffers = nullptr;
PFNGLGENFRAMEBUFFERSEXTPROC __glewGenFramebuffersEXT = nullptr;
PFNGLBINDFRAMEBUFFEREXTPROC __glewBindFramebufferEXT = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DEXTPROC __glewFramebufferTexture2DEXT = nullptr;
PFNGLDELETEFRAMEBUFFERSEXTPROC __glewDeleteFramebuffersEXT = nullptr;
PFNGLGENRENDERBUFFERSEXTPROC __glewGenRenderbuffersEXT = nullptr;
PFNGLBINDRENDERBUFFEREXTPROC __glewBindRenderbufferEXT = nullptr;
PFNGLRENDERBUFFERSTORAGEEXTPROC __glewRenderbufferStorageEXT = nullptr;
PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC __glewFramebufferRenderbufferEXT = nullptr;
PFNGLDELETERENDERBUFFERSEXTPROC __glewDeleteRenderbuffersEXT = nullptr;
// Capability flags read through GLEW's macros; glewInit() copies them from the profile.
GLboolean __GLEW_VERSION_3_0 = GL_FALSE;
GLboolean __GLEW_VERSION_4_3 = GL_FALSE;
GLboolean __GLEW_ARB_framebuffer_object = GL_FALSE;
GLboolean __GLEW_ARB_half_float_vertex = GL_FALSE;
GLboolean __GLEW_EXT_texture_compression_s3tc = GL_FALSE;
GLboolean __GLEW_ARB_ES3_compatibility = GL_FALSE;
GLboolean __GLEW_OES_compressed_ETC1_RGB8_texture = GL_FALSE;
GLboolean __GLEW_IMG_texture_compression_pvrtc = GL_FALSE;
PFNGLCREATESHADERPROC __glewCreateShader = nullptr;
PFNGLSHADERSOURCEPROC __glewShaderSource = nullptr;
PFNGLCOMPILESHADERPROC __glewCompileShader = nullptr;
PFNGLGETSHADERIVPROC __glewGetShaderiv = nullptr;
PFNGLGETSHADERINFOLOGPROC __glewGetShaderInfoLog = nullptr;
PFNGLDELETESHADERPROC __glewDeleteShader = nullptr;
PFNGLCREATEPROGRAMPROC __glewCreateProgram = nullptr;
PFNGLATTACHSHADERPROC __glewAttachShader = nullptr;
PFNGLBINDATTRIBLOCATIONPROC __glewBindAttribLocation = nullptr;
PFNGLLINKPROGRAMPROC __glewLinkProgram = nullptr;
PFNGLVALIDATEPROGRAMPROC __glewValidateProgram = nullptr;
PFNGLGETPROGRAMIVPROC __glewGetProgramiv = nullptr;
PFNGLGETPROGRAMINFOLOGPROC __glewGetProgramInfoLog = nullptr;
PFNGLDELETEPROGRAMPROC __glewDeleteProgram = nullptr;
PFNGLGETATTRIBLOCATIONPROC __glewGetAttribLocation = nullptr;
PFNGLGETACTIVEUNIFORMPROC __glewGetActiveUniform = nullptr;
PFNGLGETUNIFORMLOCATIONPROC __glewGetUniformLocation = nullptr;
PFNGLUNIFORM1FPROC __glewUniform1f = nullptr;
PFNGLUNIFORM4FPROC __glewUniform4f = nullptr;
PFNGLUNIFORM1IPROC __glewUniform1i = nullptr;
PFNGLUNIFORMMATRIX4FVPROC __glewUniformMatrix4fv = nullptr;
PFNGLGETUNIFORMFVPROC __glewGetUniformfv = nullptr;
// Version and extension flags set from the profile's fields of the same kind in glewInit().
GLboolean __GLEW_VERSION_1_3 = GL_FALSE;
GLboolean __GLEW_VERSION_1_5 = GL_FALSE;
GLboolean __GLEW_VERSION_2_0 = GL_FALSE;
GLboolean __GLEW_EXT_framebuffer_object = GL_FALSE;
GLboolean __GLEW_ARB_vertex_buffer_object = GL_FALSE;

// Sets each flag from the profile and each entry point to its fake or to null, so code that checks
// a pointer or flag sees only what the profile grants. For example, with version20 false every
// shader, program, uniform and vertex-attribute pointer is null. The function returns GLEW_OK on
// every call.
GLenum GLEWAPIENTRY glewInit() {
    using namespace glfake;
    const Profile& p = g_profile;
    __GLEW_VERSION_1_3 = p.version13;
    __GLEW_VERSION_1_5 = p.version15;
    __GLEW_VERSION_2_0 = p.version20;
    __GLEW_EXT_framebuffer_object = p.framebufferObject;
    __GLEW_ARB_vertex_buffer_object = p.vertexBufferObject;
    // Texture-unit selection and compressed upload follow version13; buffer objects follow
    // version15.
    __glewActiveTexture = p.version13 ? fakeActiveTexture : nullptr;
    __glewClientActiveTexture = p.version13 ? fakeClientActiveTexture : nullptr;
    __glewBlendEquation = p.version20 ? fakeBlendEquation : nullptr;
    __glewUseProgram = p.version20 ? fakeUseProgram : nullptr;
    __glewBindBuffer = p.version15 ? fakeBindBuffer : nullptr;
    __glewGenBuffers = p.version15 ? fakeGenBuffers : nullptr;
    __glewDeleteBuffers = p.version15 ? fakeDeleteBuffers : nullptr;
    __GLEW_VERSION_3_0 = p.version30;
    __GLEW_VERSION_4_3 = p.version43;
    __GLEW_ARB_framebuffer_object = p.arbFramebufferObject;
    __GLEW_ARB_half_float_vertex = p.halfFloatVertex;
    __GLEW_EXT_texture_compression_s3tc = p.s3tc;
    __GLEW_ARB_ES3_compatibility = p.es3Compatibility;
    __GLEW_OES_compressed_ETC1_RGB8_texture = p.oesEtc1;
    __GLEW_IMG_texture_compression_pvrtc = p.pvrtc;
    __glewCompressedTexImage2D = p.version13 ? fakeCompressedTexImage2D : nullptr;
    __glewBufferData = p.version15 ? fakeBufferData : nullptr;
    __glewEnableVertexAttribArray = p.version20 ? fakeEnableVertexAttribArray : nullptr;
    __glewDisableVertexAttribArray = p.version20 ? fakeDisableVertexAttribArray : nullptr;
    __glewVertexAttribPointer = p.version20 ? fakeVertexAttribPointer : nullptr;
    // GLEW leaves the core framebuffer entry points null below GL 3.0 without ARB_framebuffer_object.
    const bool core = p.version30 || p.arbFramebufferObject;
    __glewGenFramebuffers = core ? Framebuffers<CORE>::gen : nullptr;
    __glewBindFramebuffer = core ? Framebuffers<CORE>::bind : nullptr;
    __glewFramebufferTexture2D = core ? Framebuffers<CORE>::texture2D : nullptr;
    __glewDeleteFramebuffers = core ? Framebuffers<CORE>::remove : nullptr;
    __glewGenRenderbuffers = core ? Framebuffers<CORE>::genRenderbuffers : nullptr;
    __glewBindRenderbuffer = core ? Framebuffers<CORE>::bindRenderbuffer : nullptr;
    __glewRenderbufferStorage = core ? Framebuffers<CORE>::storage : nullptr;
    __glewFramebufferRenderbuffer = core ? Framebuffers<CORE>::renderbuffer : nullptr;
    __glewDeleteRenderbuffers = core ? Framebuffers<CORE>::removeRenderbuffers : nullptr;
    // The EXT family follows only framebufferObject, independently of the core family, so a
    // profile may offer both, either or neither.
    const bool ext = p.framebufferObject;
    __glewGenFramebuffersEXT = ext ? Framebuffers<EXT>::gen : nullptr;
    __glewBindFramebufferEXT = ext ? Framebuffers<EXT>::bind : nullptr;
    __glewFramebufferTexture2DEXT = ext ? Framebuffers<EXT>::texture2D : nullptr;
    __glewDeleteFramebuffersEXT = ext ? Framebuffers<EXT>::remove : nullptr;
    __glewGenRenderbuffersEXT = ext ? Framebuffers<EXT>::genRenderbuffers : nullptr;
    __glewBindRenderbufferEXT = ext ? Framebuffers<EXT>::bindRenderbuffer : nullptr;
    __glewRenderbufferStorageEXT = ext ? Framebuffers<EXT>::storage : nullptr;
    __glewFramebufferRenderbufferEXT = ext ? Framebuffers<EXT>::renderbuffer : nullptr;
    __glewDeleteRenderbuffersEXT = ext ? Framebuffers<EXT>::removeRenderbuffers : nullptr;
    __glewCreateShader = p.version20 ? fakeCreateShader : nullptr;
    __glewShaderSource = p.version20 ? fakeShaderSource : nullptr;
    __glewCompileShader = p.version20 ? fakeCompileShader : nullptr;
    __glewGetShaderiv = p.version20 ? fakeGetShaderiv : nullptr;
    __glewGetShaderInfoLog = p.version20 ? fakeGetShaderInfoLog : nullptr;
    __glewDeleteShader = p.version20 ? fakeDeleteShader : nullptr;
    __glewCreateProgram = p.version20 ? fakeCreateProgram : nullptr;
    __glewAttachShader = p.version20 ? fakeAttachShader : nullptr;
    __glewBindAttribLocation = p.version20 ? fakeBindAttribLocation : nullptr;
    __glewLinkProgram = p.version20 ? fakeLinkProgram : nullptr;
    __glewValidateProgram = p.version20 ? fakeValidateProgram : nullptr;
    __glewGetProgramiv = p.version20 ? fakeGetProgramiv : nullptr;
    __glewGetProgramInfoLog = p.version20 ? fakeGetProgramInfoLog : nullptr;
    __glewDeleteProgram = p.version20 ? fakeDeleteProgram : nullptr;
    __glewGetAttribLocation = p.version20 ? fakeGetAttribLocation : nullptr;
    __glewGetActiveUniform = p.version20 ? fakeGetActiveUniform : nullptr;
    __glewGetUniformLocation = p.version20 ? fakeGetUniformLocation : nullptr;
    __glewUniform1f = p.version20 ? fakeUniform1f : nullptr;
    __glewUniform4f = p.version20 ? fakeUniform4f : nullptr;
    __glewUniform1i = p.version20 ? fakeUniform1i : nullptr;
    __glewUniformMatrix4fv = p.version20 ? fakeUniformMatrix4fv : nullptr;
    __glewGetUniformfv = p.version20 ? fakeGetUniformfv : nullptr;
    return GLEW_OK;
}

const GLubyte* GLEWAPIENTRY glewGetErrorString(GLenum error) {
    // Any code other than GLEW_OK gets the same text.
    return reinterpret_cast<const GLubyte*>(error == GLEW_OK ? "No error" : "Unknown error");
}

// OpenGL 1.1, exported like libGL's.

void GLAPIENTRY glEnable(GLenum cap) {
    // These functions only log, and unlike the GLEW-loaded entry points they are present whatever
    // the profile says.
    record("glEnable(0x%x)", cap);
}

void GLAPIENTRY glDisable(GLenum cap) {
    record("glDisable(0x%x)", cap);
}

void GLAPIENTRY glEnableClientState(GLenum array) {
    record("glEnableClientState(0x%x)", array);
}

void GLAPIENTRY glDisableClientState(GLenum array) {
    record("glDisableClientState(0x%x)", array);
}

void GLAPIENTRY glCullFace(GLenum mode) {
    record("glCullFace(0x%x)", mode);
}

void GLAPIENTRY glFrontFace(GLenum mode) {
    record("glFrontFace(0x%x)", mode);
}

void GLAPIENTRY glDepthMask(GLboolean flag) {
    // GL_TRUE logs as 1 and GL_FALSE as 0.
    record("glDepthMask(%d)", flag);
}

void GLAPIENTRY glDepthFunc(GLenum func) {
    record("glDepthFunc(0x%x)", func);
}

void GLAPIENTRY glBlendFunc(GLenum sfactor, GLenum dfactor) {
    record("glBlendFunc(0x%x, 0x%x)", sfactor, dfactor);
}

void GLAPIENTRY glLineWidth(GLfloat width) {
    record("glLineWidth(%g)", width);
}

void GLAPIENTRY glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    record("glClearColor(%g, %g, %g, %g)", red, green, blue, alpha);
}

void GLAPIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    record("glViewport(%d, %d, %d, %d)", x, y, width, height);
}

void GLAPIENTRY glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    record("glScissor(%d, %d, %d, %d)", x, y, width, height);
}

void GLAPIENTRY glMatrixMode(GLenum mode) {
    record("glMatrixMode(0x%x)", mode);
}

void GLAPIENTRY glLoadMatrixf(const GLfloat* m) {
    // The 16 floats are printed in memory order, in groups of four separated by commas, as
    // glUniformMatrix4fv prints them.
    record("glLoadMatrixf(%g %g %g %g, %g %g %g %g, %g %g %g %g, %g %g %g %g)", m[0], m[1], m[2], m[3], m[4], m[5],
           m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]);
}

void GLAPIENTRY glBindTexture(GLenum target, GLuint texture) {
    record("glBindTexture(0x%x, %u)", target, texture);
}

void GLAPIENTRY glGenTextures(GLsizei n, GLuint* textures) {
    record("glGenTextures(%d)", n);
    // Textures have their own live set, so the first texture is 1 even when a buffer already uses
    // 1.
    glfake::generate(glfake::g_textures, n, textures);
}

void GLAPIENTRY glDeleteTextures(GLsizei n, const GLuint* textures) {
    record("glDeleteTextures(%d)", n);
    glfake::remove(glfake::g_textures, n, textures);
}

void GLAPIENTRY glGetIntegerv(GLenum pname, GLint* params) {
    record("glGetIntegerv(0x%x)", pname);
    const auto it = glfake::g_profile.integers.find(pname);
    *params = it == glfake::g_profile.integers.end() ? 0 : it->second;
}

const GLubyte* GLAPIENTRY glGetString(GLenum name) {
    record("glGetString(0x%x)", name);
    const auto it = glfake::g_profile.strings.find(name);
    // Unknown names return null; the returned pointer points into g_profile's string, so reset()
    // or an edit to strings can invalidate it.
    return it == glfake::g_profile.strings.end() ? nullptr : reinterpret_cast<const GLubyte*>(it->second.c_str());
}

void GLAPIENTRY glTexParameteri(GLenum target, GLenum pname, GLint param) {
    // param is printed in hex like the enums, even when it holds a plain number.
    record("glTexParameteri(0x%x, 0x%x, 0x%x)", target, pname, param);
}

void GLAPIENTRY glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                             GLint border, GLenum format, GLenum type, const void* pixels) {
    // Only the pixel pointer is logged; the texel data is never read.
    record("glTexImage2D(0x%x, %d, 0x%x, %d, %d, %d, 0x%x, 0x%x, %p)", target, level, internalFormat, width, height,
           border, format, type, pixels);
}

void GLAPIENTRY glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                GLenum format, GLenum type, const void* pixels) {
    record("glTexSubImage2D(0x%x, %d, %d, %d, %d, %d, 0x%x, 0x%x, %p)", target, level, x, y, width, height, format,
           type, pixels);
}

void GLAPIENTRY glPixelStorei(GLenum pname, GLint param) {
    record("glPixelStorei(0x%x, %d)", pname, param);
}

void GLAPIENTRY glFlush() {
    record("glFlush()");
}

void GLAPIENTRY glFinish() {
    record("glFinish()");
}

void GLAPIENTRY glClear(GLbitfield mask) {
    // The mask is logged in hex, so combined bits show as one number.
    record("glClear(0x%x)", mask);
}

void GLAPIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    record("glDrawArrays(0x%x, %d, %d)", mode, first, count);
}

void GLAPIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    // indices is printed as a pointer; with a bound index buffer it holds a byte offset.
    record("glDrawElements(0x%x, %d, 0x%x, %p)", mode, count, type, indices);
}

void GLAPIENTRY glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    record("glVertexPointer(%d, 0x%x, %d, %p)", size, type, stride, pointer);
}

void GLAPIENTRY glNormalPointer(GLenum type, GLsizei stride, const void* pointer) {
    record("glNormalPointer(0x%x, %d, %p)", type, stride, pointer);
}

void GLAPIENTRY glColorPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    record("glColorPointer(%d, 0x%x, %d, %p)", size, type, stride, pointer);
}

void GLAPIENTRY glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    // Pointer arguments log as %p, and the data behind them is never read.
    record("glTexCoordPointer(%d, 0x%x, %d, %p)", size, type, stride, pointer);
}
