/*
 * Holds one set of render-state values per GL_State object, plus a static mirror, sm_current, of
 * the values last sent to OpenGL. parse fills a state from text key/value pairs. begin sends only
 * the fields that differ from the mirror, or every field when forced, and records them in the
 * mirror as it goes. sync pushes the defaults to the driver and the mirror together, while reset
 * only rewrites the mirror. The static setters route single changes through the mirror, so all
 * OpenGL state calls made through this class and the mirror stay in step.
 */
#include <gr/gl/GL_State.h>

#include <gr/GraphicsException.h>

#include "../StateMirror.h"

#include <GL/glew.h>


namespace gr {

// Each string table ends with nullptr, which parseValue uses as its terminator; the matching value
// table is parallel by index and has no terminator, so the two must keep the same order and
// length.
const char* const CullFaceStrings[] = {"FRONT", "BACK", "FRONT_AND_BACK", nullptr};
const uint16_t CullFaceValues[] = {0x0404, 0x0405, 0x0408};
const char* const DepthFuncStrings[] = {"NEVER", "ALWAYS", "LESS", "LEQUAL", "EQUAL",
                                        "GREATER", "GEQUAL", "NOTEQUAL", nullptr};
const uint16_t DepthFuncValues[] = {0x0200, 0x0207, 0x0201, 0x0203, 0x0202, 0x0204, 0x0206, 0x0205};
const char* const BlendEquationStrings[] = {"FUNC_ADD", "FUNC_SUBTRACT", "FUNC_REVERSE_SUBTRACT", nullptr};
const uint16_t BlendEquationValues[] = {0x8006, 0x800A, 0x800B};
// Source and destination factors have separate tables because their accepted names differ, so an
// index means something different in each.
const char* const BlendFuncSrcStrings[] = {"ZERO", "ONE", "DST_COLOR", "ONE_MINUS_DST_COLOR", "SRC_ALPHA_SATURATE",
                                           "SRC_ALPHA", "ONE_MINUS_SRC_ALPHA", "DST_ALPHA", "ONE_MINUS_DST_ALPHA",
                                           nullptr};
const uint16_t BlendFuncSrcValues[] = {0x0000, 0x0001, 0x0306, 0x0307, 0x0308, 0x0302, 0x0303, 0x0304, 0x0305};
const char* const BlendFuncDstStrings[] = {"ZERO", "ONE", "SRC_COLOR", "ONE_MINUS_SRC_COLOR", "SRC_ALPHA",
                                           "ONE_MINUS_SRC_ALPHA", "DST_ALPHA", "ONE_MINUS_DST_ALPHA", nullptr};
const uint16_t BlendFuncDstValues[] = {0x0000, 0x0001, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0305};

// The one shared mirror read and written by begin, sync, reset and every static setter.
GL_State GL_State::sm_current;

namespace {

// Marked noreturn so parseBoolean and parseValue may end on this call without a return statement.
[[noreturn]] void unsupportedValue(const lang::String& value) {
    lang::throwError(GraphicsException(lang::Format("Unsupported value \"{0}\"", value)));
}

// Stores a pass item in the mirror; true when OpenGL needs it.
template <class T>
bool changes(T& current, T wanted, bool force) {
    // The store runs before force is tested, so a forced pass still updates the mirror.
    return storeIfChanged(current, wanted) || force;
}

} // namespace

// These defaults are what sync sends and reset writes into the mirror: back-face culling on, depth
// test and depth writes on with LESS, blending off with ADD and ONE/ZERO, and program 0.
GL_State::GL_State()
    : m_enableCulling(1), m_cullFace(GL_BACK), m_enableDepthTest(1), m_enableDepthMask(1), m_depthFunc(GL_LESS),
      m_enableBlending(0), m_blendEquation(GL_FUNC_ADD), m_blendFuncSrc(GL_ONE), m_blendFuncDst(GL_ZERO), m_program(0),
      m_textures{}, m_activeTexture(GL_TEXTURE0), m_lineWidth(1), m_viewport(-10000, -10000, 10000, 10000),
      m_scissor(-10000, -10000, 10000, 10000), m_clearColor{0, 0, 0, 0} {}

// Matching is exact and case-sensitive, so "true" or "True" throw like any other text.
bool parseBoolean(const lang::String& value) {
    if (value == "TRUE")
        return true;
    if (value == "FALSE")
        return false;
    unsupportedValue(value);
}

// Linear search up to the nullptr terminator; e.g. "LEQUAL" against DepthFuncStrings stops at i =
// 3 and returns DepthFuncValues[3]. An unknown name throws.
uint16_t parseValue(const lang::String& value, const char* const* names, const uint16_t* values) {
    for (int i = 0; names[i]; ++i) {
        if (value == names[i])
            return values[i];
    }
    unsupportedValue(value);
}

// The key selects a field through a member pointer and the value is parsed for that field's kind.
// The stored value is returned as an int, so parse("EnableBlending", "TRUE") sets m_enableBlending
// to 1 and returns 1. Flags are tried before enumerants, and an unknown key throws.
int GL_State::parse(const lang::String& key, const lang::String& value) {
    struct Flag {
        const char* key;
        uint8_t GL_State::*field;
    };
    // Function-local statics, so each table is built once and shared by every call.
    static const Flag flags[] = {
        {"EnableCulling", &GL_State::m_enableCulling},
        {"EnableDepthTest", &GL_State::m_enableDepthTest},
        {"EnableDepthMask", &GL_State::m_enableDepthMask},
        {"EnableBlending", &GL_State::m_enableBlending},
    };
    struct Enumerant {
        const char* key;
        uint16_t GL_State::*field;
        const char* const* names;
        const uint16_t* values;
    };
    static const Enumerant enumerants[] = {
        {"CullFace", &GL_State::m_cullFace, CullFaceStrings, CullFaceValues},
        {"DepthFunc", &GL_State::m_depthFunc, DepthFuncStrings, DepthFuncValues},
        {"BlendEquation", &GL_State::m_blendEquation, BlendEquationStrings, BlendEquationValues},
        {"BlendFuncSrc", &GL_State::m_blendFuncSrc, BlendFuncSrcStrings, BlendFuncSrcValues},
        {"BlendFuncDst", &GL_State::m_blendFuncDst, BlendFuncDstStrings, BlendFuncDstValues},
    };
    for (const Flag& f : flags) {
        if (key == f.key)
            return this->*f.field = parseBoolean(value);
    }
    for (const Enumerant& e : enumerants) {
        if (key == e.key)
            return this->*e.field = parseValue(value, e.names, e.values);
    }
    lang::throwError(GraphicsException(lang::Format("Unsupported key \"{0}\"", key)));
}

// Only depth, culling, blending and program state are sent here; textures, line width, viewport,
// scissor and clear colour go through the static setters instead.
void GL_State::begin(bool force) {
    GL_State& c = sm_current;
    if (changes(c.m_enableCulling, m_enableCulling, force))
        sendEnable(GL_CULL_FACE, m_enableCulling);
    if (changes(c.m_cullFace, m_cullFace, force))
        glCullFace(m_cullFace);
    if (changes(c.m_enableDepthTest, m_enableDepthTest, force))
        sendEnable(GL_DEPTH_TEST, m_enableDepthTest);
    if (changes(c.m_enableDepthMask, m_enableDepthMask, force))
        glDepthMask(m_enableDepthMask ? GL_TRUE : GL_FALSE);
    if (changes(c.m_depthFunc, m_depthFunc, force))
        glDepthFunc(m_depthFunc);
    if (changes(c.m_enableBlending, m_enableBlending, force))
        sendEnable(GL_BLEND, m_enableBlending);
    if (changes(c.m_blendEquation, m_blendEquation, force))
        glBlendEquation(m_blendEquation);
    // Source and destination go to OpenGL in one glBlendFunc call, so they are compared as a pair
    // and a change in either resends both.
    if (force || c.m_blendFuncSrc != m_blendFuncSrc || c.m_blendFuncDst != m_blendFuncDst) {
        c.m_blendFuncSrc = m_blendFuncSrc;
        c.m_blendFuncDst = m_blendFuncDst;
        glBlendFunc(m_blendFuncSrc, m_blendFuncDst);
    }
    if (changes(c.m_program, m_program, force))
        glUseProgram(m_program);
}

// Makes no OpenGL calls. Afterwards the mirror holds the defaults whatever the driver holds, so
// the next begin sends only fields that differ from the defaults.
void GL_State::reset() {
    sm_current = GL_State();
}

// Forcing begin sends every default regardless of the mirror. The loop unbinds 2D textures from
// the highest unit down, so when it runs, unit 0 is selected last, matching the default
// m_activeTexture. Line width and clear colour are set to the defaults before the mirror is
// overwritten.
void GL_State::sync() {
    GL_State defaults;
    defaults.begin(true);
    for (int unit = driverTextureUnits(GL_MAX_TEXTURE_IMAGE_UNITS) - 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glLineWidth(defaults.m_lineWidth);
    glClearColor(0, 0, 0, 0);
    sm_current = defaults;
}

void GL_State::forgetTexture(uint32_t name) {
    forgetTextureName(sm_current.m_textures, name);
}

void GL_State::setViewport(int x, int y, int width, int height) {
    setViewportBox(sm_current.m_viewport, x, y, width, height);
}

void GL_State::setScissor(int x, int y, int width, int height) {
    setScissorBox(sm_current.m_scissor, x, y, width, height);
}

void GL_State::setClearColor(float r, float g, float b, float a) {
    setClearColorValue(sm_current.m_clearColor, r, g, b, a);
}

void GL_State::setDepthMask(bool enabled) {
    setDepthMaskValue(sm_current.m_enableDepthMask, enabled);
}

void GL_State::setActiveTexture(int unit) {
    setActiveUnit(sm_current.m_activeTexture, unit);
}

void GL_State::bindTexture(int unit, uint32_t texture) {
    bindUnitTexture(sm_current.m_activeTexture, sm_current.m_textures, unit, texture);
}

void GL_State::setLineWidth(float width) {
    setLineWidthValue(sm_current.m_lineWidth, width);
}

// glUseProgram is called only when the mirror's program really changes, the same test begin
// applies to m_program.
void GL_State::useProgram(uint32_t program) {
    if (storeIfChanged(sm_current.m_program, program))
        glUseProgram(program);
}

} // namespace gr
