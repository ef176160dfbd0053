#version 120
technique Default
{
    pass P0
    {
        VertexShader = lines-alpha-vs.glsl;
        PixelShader = color-ps.glsl;
        EnableBlending = TRUE;
        BlendFuncSrc = SRC_ALPHA;
        BlendFuncDst = ONE_MINUS_SRC_ALPHA;
        EnableDepthTest = FALSE;
        EnableDepthMask = FALSE;
        EnableCulling = FALSE;
    }
}
