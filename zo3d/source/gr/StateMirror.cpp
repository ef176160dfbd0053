#include "StateMirror.h"

#include <gr/GraphicsException.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

namespace gr {

void checkTextureUnit(int unit) {
    if (unit < 0 || unit >= MIRRORED_TEXTURE_UNITS)
        lang::throwError(GraphicsException(lang::Format("Texture unit {0} out of range", unit)));
}

int driverTextureUnits(unsigned int limit) {
    GLint units = 0;
    glGetIntegerv(limit, &units);
    return std::clamp(int(units), 1, MIRRORED_TEXTURE_UNITS);
}

void sendEnable(unsigned int cap, bool enabled) {
    if (enabled)
        glEnable(cap);
    else
        glDisable(cap);
}

bool storeIfChanged(float (&current)[4], const float (&wanted)[4]) {
    if (std::memcmp(current, wanted, sizeof wanted) == 0)
        return false;
    std::memcpy(current, wanted, sizeof wanted);
    return true;
}

void forgetTextureName(uint32_t (&bound)[MIRRORED_TEXTURE_UNITS], uint32_t name) {
    std::replace(bound, bound + MIRRORED_TEXTURE_UNITS, name, 0u);
}

} // namespace gr
