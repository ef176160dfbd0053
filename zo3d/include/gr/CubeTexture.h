#ifndef GR_CUBETEXTURE_H
#define GR_CUBETEXTURE_H

#include <gr/BaseTexture.h>

namespace gr {

/** A cube map. No back end creates one; the kind exists for the scene graph's resource names. */
class CubeTexture : public BaseTexture {
public:
    CubeTexture() : BaseTexture(CLASSID_CUBETEXTURE) {}
};

} // namespace gr

#endif
