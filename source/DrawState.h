#ifndef DRAWSTATE_H
#define DRAWSTATE_H

#include <game/Anchor.h>
#include <gr/RenderState2D.h>

#include <cmath>

// Render state steps shared by the game's drawers.
namespace drawstate {

/** Every sprite of the game world draws with its pivot at the given point. */
inline game::Anchor pivot() {
    return game::Anchor(game::Anchor::VPIVOT, game::Anchor::HPIVOT);
}

/** Angle and matrix (cos, sin, -sin, cos). */
inline void setRotation(gr::RenderState2D& rs, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    rs.rotation = angle;
    rs.matrix[0] = c;
    rs.matrix[1] = s;
    rs.matrix[2] = -s;
    rs.matrix[3] = c;
}

inline void noRotation(gr::RenderState2D& rs) {
    rs.rotation = 0;
    rs.matrix[0] = 1;
    rs.matrix[1] = 0;
    rs.matrix[2] = 0;
    rs.matrix[3] = 1;
}

} // namespace drawstate

#endif
