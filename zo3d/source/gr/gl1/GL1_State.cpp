/*
 * Keeps a CPU-side mirror of OpenGL 1.x fixed-function state in the static instance sm_current.
 * Each setter compares the request with the mirror, stores it, and makes the GL call only when the
 * value changes, which saves redundant driver calls. sync() resets sm_current and sm_defaults to
 * freshly constructed states and pushes the whole mirror to the driver, so it must run before the
 * skip-if-unchanged logic can be trusted. Capabilities live in the keyed table m_caps, where 2D
 * texturing is split per unit. Matrices occupy slots: 0 is modelview, 1 is projection, and 2 +
 * unit is that unit's texture matrix.
 */
#include <gr/gl1/GL1_State.h>

#include "../StateMirror.h"

#include <GL/glew.h>

#include <cstring>

namespace gr {

// Defined here together, in this order, so sm_defaults is built after sm_current.
GL1_State GL1_State::sm_current;
GL1_State GL1_State::sm_defaults;
const math::float4x4 GL1_State::IDENTITY(1);

namespace {

// The capability keys in their order of insertion; GL_TEXTURE_2D + n is 2D texturing on unit n.
const unsigned int CAPABILITIES[] = {
    GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_TEXTURE_COORD_ARRAY, GL_NORMALIZE, GL_RESCALE_NORMAL,
    GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5, GL_FOG,
    GL_LIGHTING, GL_COLOR_MATERIAL, GL_LIGHT0, GL_POINT_SMOOTH, GL_LINE_SMOOTH, GL_CULL_FACE,
    GL_POLYGON_OFFSET_FILL, GL_MULTISAMPLE, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_ALPHA_TO_ONE,
    GL_SAMPLE_COVERAGE, GL_SAMPLE_COVERAGE_INVERT, GL_TEXTURE_2D, GL_TEXTURE_2D + 1, GL_TEXTURE_2D + 2,
    GL_TEXTURE_2D + 3, GL_TEXTURE_2D + 4, GL_TEXTURE_2D + 5, GL_TEXTURE_2D + 6, GL_TEXTURE_2D + 7,
    GL_SCISSOR_TEST, GL_ALPHA_TEST, GL_STENCIL_TEST, GL_DEPTH_TEST, GL_BLEND, GL_DITHER, GL_COLOR_LOGIC_OP,
};

// A texture key encodes its unit as an offset from GL_TEXTURE_2D; for example, GL_TEXTURE_2D + 3
// is unit 3.
bool isTextureKey(unsigned int cap) {
    return cap >= GL_TEXTURE_2D && cap < GL_TEXTURE_2D + MIRRORED_TEXTURE_UNITS;
}

// The array keys of the table are client state, which glEnable refuses.
bool isArrayKey(unsigned int cap) {
    return cap == GL_VERTEX_ARRAY || cap == GL_NORMAL_ARRAY || cap == GL_COLOR_ARRAY || cap == GL_TEXTURE_COORD_ARRAY;
}

// Array keys go to the client-state calls; every other key goes through sendEnable.
void sendCapability(unsigned int cap, bool enabled) {
    if (isArrayKey(cap)) {
        if (enabled)
            glEnableClientState(cap);
        else
            glDisableClientState(cap);
    } else {
        sendEnable(cap, enabled);
    }
}

// Loads into whatever matrix mode and active unit GL currently has, so callers must select those
// first.
void sendMatrix(const math::float4x4& m) {
    const math::float4x4 columns = m.transpose(); // OpenGL takes columns first
    glLoadMatrixf(&columns.m[0][0]);
}

} // namespace

// Every listed capability starts off except GL_MULTISAMPLE, and every matrix slot starts as
// float4x4(1).
GL1_State::GL1_State()
    : m_viewport(-10000, -10000, 10000, 10000), m_scissor(-10000, -10000, 10000, 10000),
      m_clientActiveTexture(GL_TEXTURE0), m_activeTexture(GL_TEXTURE0), m_textures{}, m_blendFuncSrc(GL_ONE),
      m_blendFuncDst(GL_ZERO), m_depthFunc(0), m_frontFace(GL_CCW), m_glMatrixMode(GL_MODELVIEW),
      m_matrixMode(GL_MODELVIEW), m_vertexArrayEnabled(0), m_normalArrayEnabled(0), m_colorArrayEnabled(0),
      m_texCoordArrayEnabled{}, m_arrayBuffer(0), m_elementArrayBuffer(0), m_clearColor{0, 0, 0, 0}, m_lineWidth(1),
      m_depthMask(1) {
    for (unsigned int cap : CAPABILITIES)
        m_caps.put(cap, cap == GL_MULTISAMPLE);
    for (math::float4x4& m : m_matrices)
        m = math::float4x4(1);
}

// Picks the slot from the requested mode. For example, GL_TEXTURE mode with active unit
// GL_TEXTURE0 + 3 gives slot 2 + 3 = 5. The input must hold a whole float4x4, because it is
// compared and copied byte for byte.
void GL1_State::loadMatrixf(const float* matrix) {
    GL1_State& s = sm_current;
    int slot = s.m_matrixMode == GL_PROJECTION ? 1 : 0;
    if (s.m_matrixMode == GL_TEXTURE)
        slot = 2 + int(s.m_activeTexture - GL_TEXTURE0);
    // Bytes that compare equal mean GL already holds this matrix, so nothing is sent; a bitwise
    // difference such as -0.0 against 0.0 does cause a resend.
    if (std::memcmp(&s.m_matrices[slot], matrix, sizeof(math::float4x4)) == 0)
        return;
    std::memcpy(&s.m_matrices[slot], matrix, sizeof(math::float4x4));
    // m_glMatrixMode is the mode GL actually has and m_matrixMode is the one requested; the switch
    // is made only here, when a load needs it.
    if (storeIfChanged(s.m_glMatrixMode, s.m_matrixMode))
        glMatrixMode(s.m_matrixMode);
    sendMatrix(s.m_matrices[slot]);
}

// Frees the storage of both capability tables; sync() rebuilds them by assigning fresh states.
void GL1_State::release() {
    sm_current.m_caps.destroy();
    sm_defaults.m_caps.destroy();
}

void GL1_State::sync() {
    // Both states become the constructor's defaults, and everything below pushes those values so
    // that GL agrees with the mirror.
    sm_current = GL1_State();
    sm_defaults = GL1_State();
    const GL1_State& s = sm_current;
    // Units at or above the driver's count are never sent. With 4 units, for example,
    // GL_TEXTURE_2D + 5 is skipped below.
    const int units = driverTextureUnits(GL_MAX_TEXTURE_UNITS);

    for (unsigned int cap : CAPABILITIES) {
        if (cap == GL_SAMPLE_COVERAGE_INVERT) // a parameter of glSampleCoverage, not a capability
            continue;
        if (!isTextureKey(cap)) {
            sendCapability(cap, s.m_caps.get(cap));
        } else if (int(cap - GL_TEXTURE_2D) < units) {
            // This switches GL's active unit without touching m_activeTexture; the loop further
            // down ends on unit 0, which brings GL back in line with the mirror's GL_TEXTURE0.
            glActiveTexture(GL_TEXTURE0 + (cap - GL_TEXTURE_2D));
            sendCapability(GL_TEXTURE_2D, s.m_caps.get(cap));
        }
    }

    // Texture matrices go first and modelview goes last, leaving GL in GL_MODELVIEW, the mode both
    // m_glMatrixMode and m_matrixMode start with.
    glMatrixMode(GL_TEXTURE);
    for (int unit = 0; unit < units; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        sendMatrix(s.m_matrices[2 + unit]);
    }
    glMatrixMode(GL_PROJECTION);
    sendMatrix(s.m_matrices[1]);
    glMatrixMode(GL_MODELVIEW);
    sendMatrix(s.m_matrices[0]);

    // Down to unit 0, which stays active and client active.
    for (int unit = units - 1; unit >= 0; --unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, s.m_textures[unit]);
        // The texture-coordinate array flag belongs to the client-active unit, so the client unit
        // must be selected before the flag is sent.
        glClientActiveTexture(GL_TEXTURE0 + unit);
        sendCapability(GL_TEXTURE_COORD_ARRAY, s.m_texCoordArrayEnabled[unit]);
    }

    glBlendFunc(s.m_blendFuncSrc, s.m_blendFuncDst);
    glFrontFace(s.m_frontFace);
    sendCapability(GL_VERTEX_ARRAY, s.m_vertexArrayEnabled);
    sendCapability(GL_NORMAL_ARRAY, s.m_normalArrayEnabled);
    sendCapability(GL_COLOR_ARRAY, s.m_colorArrayEnabled);
    if (glBindBuffer) { // drivers before OpenGL 1.5 may lack buffer objects
        glBindBuffer(GL_ARRAY_BUFFER, s.m_arrayBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.m_elementArrayBuffer);
    }
    glClearColor(s.m_clearColor[0], s.m_clearColor[1], s.m_clearColor[2], s.m_clearColor[3]);
    glLineWidth(s.m_lineWidth);
    glDepthMask(s.m_depthMask ? GL_TRUE : GL_FALSE);
}

void GL1_State::forgetTexture(uint32_t name) {
    forgetTextureName(sm_current.m_textures, name);
}

// GL makes a deleted bound buffer revert to 0. Clearing matching entries keeps the mirror equal,
// and stops a later bind of a recycled name from being skipped as unchanged.
void GL1_State::forgetBuffer(uint32_t name) {
    if (sm_current.m_arrayBuffer == name)
        sm_current.m_arrayBuffer = 0;
    if (sm_current.m_elementArrayBuffer == name)
        sm_current.m_elementArrayBuffer = 0;
}

// Plain GL_TEXTURE_2D maps to the active unit's key; with GL_TEXTURE2 active, the key is
// GL_TEXTURE_2D + 2. A unit-specific key first makes that unit active, and that change persists
// after the call.
void GL1_State::setCapability(unsigned int cap, bool enabled) {
    unsigned int key = cap;
    if (cap == GL_TEXTURE_2D) {
        key += sm_current.m_activeTexture - GL_TEXTURE0;
    } else if (isTextureKey(cap)) {
        setActiveTexture(int(cap - GL_TEXTURE_2D)); // OpenGL only knows GL_TEXTURE_2D of the active unit
        cap = GL_TEXTURE_2D;
    }
    if (sm_current.m_caps.get(key) == enabled)
        return;
    sm_current.m_caps.put(key, enabled);
    sendCapability(cap, enabled);
}

void GL1_State::setActiveTexture(int unit) {
    setActiveUnit(sm_current.m_activeTexture, unit);
}

// The client-active unit is tracked apart from the active unit and decides which
// m_texCoordArrayEnabled entry setClientState changes.
void GL1_State::setClientActiveTexture(int unit) {
    checkTextureUnit(unit);
    if (storeIfChanged(sm_current.m_clientActiveTexture, uint32_t(GL_TEXTURE0 + unit)))
        glClientActiveTexture(GL_TEXTURE0 + unit);
}

void GL1_State::bindTexture(int unit, uint32_t texture) {
    bindUnitTexture(sm_current.m_activeTexture, sm_current.m_textures, unit, texture);
}

// The pair is compared as a whole: glBlendFunc is sent when either factor differs.
void GL1_State::setBlendFunc(uint32_t src, uint32_t dst) {
    if (sm_current.m_blendFuncSrc == src && sm_current.m_blendFuncDst == dst)
        return;
    sm_current.m_blendFuncSrc = src;
    sm_current.m_blendFuncDst = dst;
    glBlendFunc(src, dst);
}

void GL1_State::setDepthFunc(uint32_t func) {
    if (storeIfChanged(sm_current.m_depthFunc, func))
        glDepthFunc(func);
}

void GL1_State::setDepthMask(bool enabled) {
    setDepthMaskValue(sm_current.m_depthMask, enabled);
}

void GL1_State::setFrontFace(uint32_t face) {
    if (storeIfChanged(sm_current.m_frontFace, face))
        glFrontFace(face);
}

void GL1_State::setLineWidth(float width) {
    setLineWidthValue(sm_current.m_lineWidth, width);
}

void GL1_State::setClearColor(float r, float g, float b, float a) {
    setClearColorValue(sm_current.m_clearColor, r, g, b, a);
}

void GL1_State::setViewport(int x, int y, int width, int height) {
    setViewportBox(sm_current.m_viewport, x, y, width, height);
}

void GL1_State::setScissor(int x, int y, int width, int height) {
    setScissorBox(sm_current.m_scissor, x, y, width, height);
}

// Any array other than normal, colour or texture-coordinate falls to the vertex-array flag. The
// texture-coordinate flag is indexed by the client-active unit.
void GL1_State::setClientState(uint32_t array, bool enabled) {
    uint8_t* flag = &sm_current.m_vertexArrayEnabled;
    if (array == GL_NORMAL_ARRAY)
        flag = &sm_current.m_normalArrayEnabled;
    else if (array == GL_COLOR_ARRAY)
        flag = &sm_current.m_colorArrayEnabled;
    else if (array == GL_TEXTURE_COORD_ARRAY)
        flag = &sm_current.m_texCoordArrayEnabled[sm_current.m_clientActiveTexture - GL_TEXTURE0];
    if (storeIfChanged(*flag, uint8_t(enabled)))
        sendCapability(array, enabled);
}

// Any target other than GL_ELEMENT_ARRAY_BUFFER uses the array-buffer slot, and the target is
// passed to glBindBuffer unchanged.
void GL1_State::bindBuffer(uint32_t target, uint32_t buffer) {
    uint32_t& bound = target == GL_ELEMENT_ARRAY_BUFFER ? sm_current.m_elementArrayBuffer : sm_current.m_arrayBuffer;
    if (storeIfChanged(bound, buffer))
        glBindBuffer(target, buffer);
}

} // namespace gr
