attribute vec4 DT_POSITIONT;
attribute vec4 DT_DIFFUSE;
attribute vec2 DT_TEX0;
varying vec4 color;
varying vec2 tex0;

// Pixels of the 64 x 48 test window, top row first, to clip space.
const vec2 WINDOW = vec2(64.0, 48.0);

void main()
{
    vec2 ndc = DT_POSITIONT.xy / WINDOW * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    color = DT_DIFFUSE;
    tex0 = DT_TEX0;
}
