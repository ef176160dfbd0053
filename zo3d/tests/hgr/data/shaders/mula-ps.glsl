uniform sampler2D BASEMAP;
varying vec2 tex0;

void main()
{
    vec4 c = texture2D(BASEMAP, tex0);
    gl_FragColor = vec4(c.rgb * c.a, c.a);
}
