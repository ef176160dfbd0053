#version 120
technique Default
{
    pass P0
    {
        #include "2d-pass.fxh"
        VertexShader = 2d-color-vs.glsl;
        PixelShader = 2d-vertexcolor-ps.glsl;
        EnableBlending = FALSE;
    }
}
