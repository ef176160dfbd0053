#version 120
technique Default
{
    pass P0
    {
        VertexShader = overlay-vs.glsl;
        PixelShader = copy-ps.glsl;
        EnableBlending = TRUE;
        BlendFuncSrc = ONE;
        BlendFuncDst = ONE;
        EnableDepthTest = FALSE;
        EnableDepthMask = FALSE;
        EnableCulling = FALSE;
    }
}
