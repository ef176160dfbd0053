uniform sampler2D BASEMAP;
uniform float ALPHA_FACTOR;
varying vec2 tex0;

// Premultiplied: the factor scales colour and alpha alike.
void main()
{
    gl_FragColor = texture2D(BASEMAP, tex0) * ALPHA_FACTOR;
}
