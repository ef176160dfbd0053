#ifndef GR_STATEMIRROR_H
#define GR_STATEMIRROR_H

#include <gr/Rect.h>

#include <cstdint>

// Helpers shared by the two back ends' mirrors of the OpenGL state.

namespace gr {

/** Units the mirrors keep per-unit state for. */
constexpr int MIRRORED_TEXTURE_UNITS = 8;

/** @exception GraphicsException "Texture unit {0} out of range" outside the mirrored units. */
void checkTextureUnit(int unit);

/** The units a driver limit (a glGetIntegerv name) allows, at most the mirrored ones and at least one. */
int driverTextureUnits(unsigned int limit);

/** glEnable or glDisable. */
void sendEnable(unsigned int cap, bool enabled);

/** Stores wanted in the mirror's field; true when it differed, so OpenGL needs it. */
template <class T>
bool storeIfChanged(T& current, const T& wanted) {
    if (current == wanted)
        return false;
    current = wanted;
    return true;
}

/** Every unit bound to a deleted texture reads 0, as OpenGL unbinds it. */
void forgetTextureName(uint32_t (&bound)[MIRRORED_TEXTURE_UNITS], uint32_t name);

// Cached setters over a mirror's fields: each calls OpenGL only on a change.

/** @exception GraphicsException "Texture unit {0} out of range" outside the mirrored units. */
void setActiveUnit(uint32_t& active, int unit);
/** Makes the unit active first. */
void bindUnitTexture(uint32_t& active, uint32_t (&bound)[MIRRORED_TEXTURE_UNITS], int unit, uint32_t texture);
/** The box is kept as (x, y, x + width, y + height). */
void setViewportBox(Rect& current, int x, int y, int width, int height);
void setScissorBox(Rect& current, int x, int y, int width, int height);
void setClearColorValue(float (&current)[4], float r, float g, float b, float a);
void setLineWidthValue(float& current, float width);
void setDepthMaskValue(uint8_t& current, bool enabled);

} // namespace gr

#endif
