uniform sampler2D BASEMAP;
varying vec2 tex0;

void main()
{
    gl_FragColor = texture2D(BASEMAP, tex0);
}
