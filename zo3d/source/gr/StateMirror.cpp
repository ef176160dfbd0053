/*
 * Keeps a CPU-side copy of OpenGL state, so that each setter calls OpenGL only when the wanted
 * value differs from the stored one. Callers own the mirror fields and pass them in, and the
 * stored copy is updated before the OpenGL call, so it always holds what was last sent. Texture
 * units are limited to the mirrored range and checked before any state changes.
 */
#include "StateMirror.h"

#include <gr/GraphicsException.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

namespace gr {

void checkTextureUnit(int unit) {
    // Valid units are 0 to MIRRORED_TEXTURE_UNITS - 1, that is 0 to 7.
    if (unit < 0 || unit >= MIRRORED_TEXTURE_UNITS)
        lang::throwError(GraphicsException(lang::Format("Texture unit {0} out of range", unit)));
}

int driverTextureUnits(unsigned int limit) {
    GLint units = 0;
    glGetIntegerv(limit, &units);
    // A driver reporting 16 units gives 8; one reporting 0, or a query that leaves units at 0,
    // gives 1.
    return std::clamp(int(units), 1, MIRRORED_TEXTURE_UNITS);
}

void sendEnable(unsigned int cap, bool enabled) {
    if (enabled)
        glEnable(cap);
    else
        glDisable(cap);
}

namespace {

// The colour compared and stored bytewise.
bool storeIfChanged(float (&current)[4], const float (&wanted)[4]) {
    // Bytewise, so -0.0 and +0.0 count as different, and a NaN equals a stored NaN with the same
    // bits, unlike with ==.
    if (std::memcmp(current, wanted, sizeof wanted) == 0)
        return false;
    std::memcpy(current, wanted, sizeof wanted);
    return true;
}

} // namespace

void forgetTextureName(uint32_t (&bound)[MIRRORED_TEXTURE_UNITS], uint32_t name) {
    // Clears each slot holding name and leaves the other bindings, so the next bind of a reused
    // name is sent to OpenGL again.
    std::replace(bound, bound + MIRRORED_TEXTURE_UNITS, name, 0u);
}

void setActiveUnit(uint32_t& active, int unit) {
    checkTextureUnit(unit);
    // The stored value is the GL_TEXTURE0 + unit enum, not the unit index. The range check comes
    // first, so an out-of-range enum is never stored.
    if (storeIfChanged(active, uint32_t(GL_TEXTURE0 + unit)))
        glActiveTexture(GL_TEXTURE0 + unit);
}

void bindUnitTexture(uint32_t& active, uint32_t (&bound)[MIRRORED_TEXTURE_UNITS], int unit, uint32_t texture) {
    // glBindTexture acts on the active unit, so the unit must be made active before the bind is
    // compared and sent.
    setActiveUnit(active, unit);
    if (storeIfChanged(bound[unit], texture))
        glBindTexture(GL_TEXTURE_2D, texture);
}

void setViewportBox(Rect& current, int x, int y, int width, int height) {
    // Kept as corners, so a later call with the same x, y, width and height compares equal and
    // skips OpenGL.
    if (storeIfChanged(current, Rect(x, y, x + width, y + height)))
        glViewport(x, y, width, height);
}

void setScissorBox(Rect& current, int x, int y, int width, int height) {
    if (storeIfChanged(current, Rect(x, y, x + width, y + height)))
        glScissor(x, y, width, height);
}

void setClearColorValue(float (&current)[4], float r, float g, float b, float a) {
    const float color[4] = {r, g, b, a};
    if (storeIfChanged(current, color))
        glClearColor(r, g, b, a);
}

void setLineWidthValue(float& current, float width) {
    if (storeIfChanged(current, width))
        glLineWidth(width);
}

void setDepthMaskValue(uint8_t& current, bool enabled) {
    // Kept as 0 or 1, so the comparison sees only the boolean.
    if (storeIfChanged(current, uint8_t(enabled)))
        glDepthMask(enabled ? GL_TRUE : GL_FALSE);
}

} // namespace gr
