#version 120
technique Default
{
    pass P0
    {
        #include "2d-pass.fxh"
        VertexShader = 2d-texture-vs.glsl;
        PixelShader = 2d-sprite-ps.glsl;
        EnableBlending = FALSE;
    }
}
