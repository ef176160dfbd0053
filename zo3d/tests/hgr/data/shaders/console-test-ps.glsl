uniform sampler2D BASEMAP;
varying vec4 color;
varying vec2 tex0;

void main()
{
    gl_FragColor = texture2D(BASEMAP, tex0) * color;
}
