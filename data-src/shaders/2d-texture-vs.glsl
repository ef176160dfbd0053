#include "2d-vertex.glsl"

attribute vec2 DT_TEX0;
varying vec2 tex0;

void main()
{
    gl_Position = projectedPosition();
    tex0 = DT_TEX0;
}
