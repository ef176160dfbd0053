uniform mat4 TOTALTM;
attribute vec3 DT_POSITION;
attribute vec4 DT_DIFFUSE;
varying vec4 color;

void main()
{
    gl_Position = TOTALTM * vec4(DT_POSITION, 1.0);
    // Line sets store their colour bytes blue first.
#ifdef BGRA_DIFFUSE
    color = DT_DIFFUSE.bgra;
#else
    color = DT_DIFFUSE;
#endif
}
