uniform sampler2D BASEMAP;
uniform sampler2D BASEMAP1;
uniform float ALPHA_FACTOR;
varying vec2 tex0;
varying vec2 tex1;

// BASEMAP gives the colour, BASEMAP1 the alpha that cuts it out.
void main()
{
    vec4 image = texture2D(BASEMAP, tex0);
    float mask = texture2D(BASEMAP1, tex1).a;
    gl_FragColor = vec4(image.rgb, image.a * mask * ALPHA_FACTOR);
}
