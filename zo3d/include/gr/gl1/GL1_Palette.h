#ifndef GR_GL1_PALETTE_H
#define GR_GL1_PALETTE_H

#include <gr/gl/GL_Palette.h>

namespace gr {

/** The fixed-function back end's palette: the same in-memory colour table. */
class GL1_Palette : public GL_Palette {
public:
    using GL_Palette::GL_Palette;
};

} // namespace gr

#endif
