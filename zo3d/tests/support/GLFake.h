#ifndef ZO_TESTS_GLFAKE_H
#define ZO_TESTS_GLFAKE_H

#include <GL/glew.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

/**
 * A recording stand-in for OpenGL and GLEW, linked in place of the driver
 * (target gl-fake). Each call is kept as a text line in order, enumerants in
 * hex and pointed-to values written out: "glBlendFunc(0x302, 0x0)". Only
 * the entry points the product calls exist, so any other is a link error.
 */
namespace glfake {

/** What the fake driver reports; the defaults are those of Mesa's llvmpipe. */
struct Profile {
    std::map<GLenum, GLint> integers;      // glGetIntegerv answers; others give 0
    std::map<GLenum, std::string> strings; // glGetString answers; others give null
    bool version13 = true;
    bool version15 = true;
    bool version20 = true;
    bool framebufferObject = true;  // EXT_framebuffer_object
    bool vertexBufferObject = true;
    bool version30 = true;
    bool version43 = true;
    bool arbFramebufferObject = true;
    bool halfFloatVertex = true;     // ARB_half_float_vertex
    bool s3tc = true;                // EXT_texture_compression_s3tc
    bool es3Compatibility = true;    // ARB_ES3_compatibility: ETC2, which reads ETC1
    bool oesEtc1 = false;            // OES_compressed_ETC1_RGB8_texture
    bool pvrtc = false;              // IMG_texture_compression_pvrtc
    // Shader objects compile and programs link as these say.
    bool compiles = true;
    std::string compileLog;
    bool links = true;
    std::string linkLog;
    std::vector<std::pair<std::string, GLint> > uniforms; // active uniforms as reported, with their locations
    std::map<std::string, GLint> attributes;              // attribute locations; others are -1

    Profile();
};

/** Forgets the record and every object name, then behaves as profile says (glewInit included). */
void reset(const Profile& profile = Profile());

/** The profile in force; a test may change its answers between calls. */
Profile& profile();

/** The calls since the last reset or clearCalls. */
const std::vector<std::string>& calls();
/** The calls as lines, each ending in "\n". */
std::string callText();
void clearCalls();

} // namespace glfake

#endif
