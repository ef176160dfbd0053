#ifndef GR_STATEMIRROR_H
#define GR_STATEMIRROR_H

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

/** The colour compared and stored bytewise. */
bool storeIfChanged(float (&current)[4], const float (&wanted)[4]);

/** Every unit bound to a deleted texture reads 0, as OpenGL unbinds it. */
void forgetTextureName(uint32_t (&bound)[MIRRORED_TEXTURE_UNITS], uint32_t name);

} // namespace gr

#endif
