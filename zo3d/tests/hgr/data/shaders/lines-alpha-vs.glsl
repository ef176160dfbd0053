uniform mat4 TOTALTM;
attribute vec3 DT_POSITION;
attribute vec4 DT_DIFFUSE;
varying vec4 color;

// Line sets store their colour bytes blue first.
void main()
{
    gl_Position = TOTALTM * vec4(DT_POSITION, 1.0);
    color = DT_DIFFUSE.bgra;
}
