#version 120
technique Default
{
    pass P0
    {
        #include "2d-pass.fxh"
        VertexShader = 2d-color-vs.glsl;
        PixelShader = 2d-vertexcolor-alpha-ps.glsl;
        EnableBlending = TRUE;
        BlendFuncSrc = SRC_ALPHA;
        BlendFuncDst = ONE_MINUS_SRC_ALPHA;
    }
}
