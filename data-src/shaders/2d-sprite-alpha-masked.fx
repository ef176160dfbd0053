#version 120
technique Default
{
    pass P0
    {
        #include "2d-pass.fxh"
        VertexShader = 2d-texture2-vs.glsl;
        PixelShader = 2d-sprite-alpha-masked-ps.glsl;
        EnableBlending = TRUE;
        BlendFuncSrc = SRC_ALPHA;
        BlendFuncDst = ONE_MINUS_SRC_ALPHA;
    }
}
