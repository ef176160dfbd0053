#ifndef GR_GL1_IMAGE_H
#define GR_GL1_IMAGE_H

#include <gr/gl/GL_Image.h>

namespace gr {

/** The fixed-function back end's image: its context's sprite shaders are the templates "sprite" and "sprite-alpha". */
class GL1_Image : public GL_Image {
public:
    using GL_Image::GL_Image;
};

} // namespace gr

#endif
