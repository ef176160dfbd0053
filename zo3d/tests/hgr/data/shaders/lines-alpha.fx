#version 120
#define BGRA_DIFFUSE
technique Default
{
    pass P0
    {
        VertexShader = diffuse-vs.glsl;
        PixelShader = color-ps.glsl;
        EnableBlending = TRUE;
        BlendFuncSrc = SRC_ALPHA;
        BlendFuncDst = ONE_MINUS_SRC_ALPHA;
        EnableDepthTest = FALSE;
        EnableDepthMask = FALSE;
        EnableCulling = FALSE;
    }
}
