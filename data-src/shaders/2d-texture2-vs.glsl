#include "2d-vertex.glsl"

attribute vec2 DT_TEX0;
attribute vec2 DT_TEX1;
varying vec2 tex0;
varying vec2 tex1;

void main()
{
    gl_Position = projectedPosition();
    tex0 = DT_TEX0;
    tex1 = DT_TEX1;
}
