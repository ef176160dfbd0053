uniform float ALPHA_FACTOR;
varying vec4 color;

void main()
{
    gl_FragColor = vec4(color.rgb, color.a * ALPHA_FACTOR);
}
