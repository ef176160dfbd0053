#include "2d-vertex.glsl"

attribute vec4 DT_DIFFUSE;
varying vec4 color;

void main()
{
    gl_Position = projectedPosition();
    color = DT_DIFFUSE;
}
