#version 120
technique Default
{
    pass P0
    {
        #include "2d-pass.fxh"
        VertexShader = 2d-texture-vs.glsl;
        PixelShader = 2d-sprite-alpha-ps.glsl;
        EnableBlending = TRUE;
        BlendFuncSrc = ONE;
        BlendFuncDst = ONE_MINUS_SRC_ALPHA;
    }
}
