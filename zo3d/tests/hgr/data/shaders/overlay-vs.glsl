attribute vec3 DT_POSITION;
attribute vec2 DT_TEX0;
varying vec2 tex0;

void main()
{
    gl_Position = vec4(DT_POSITION, 1.0);
    tex0 = DT_TEX0;
}
