uniform sampler2D BASEMAP1;
uniform sampler2D BASEMAP2;
varying vec2 tex0;

// This frame's blurred glow and half of the last trail.
void main()
{
    gl_FragColor = texture2D(BASEMAP1, tex0) + 0.5 * texture2D(BASEMAP2, tex0);
}
