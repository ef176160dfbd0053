uniform mat4 PROJTM;
attribute vec3 DT_POSITION;

vec4 projectedPosition()
{
    return PROJTM * vec4(DT_POSITION, 1.0);
}
