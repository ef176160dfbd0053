#version 120
technique Default
{
    pass P0
    {
        VertexShader = diffuse-vs.glsl;
        PixelShader = color-ps.glsl;
        EnableBlending = FALSE;
        EnableDepthTest = FALSE;
        EnableDepthMask = FALSE;
        EnableCulling = FALSE;
    }
}
technique GLOW
{
    pass P0
    {
        VertexShader = diffuse-vs.glsl;
        PixelShader = color-ps.glsl;
        EnableBlending = FALSE;
        EnableDepthTest = FALSE;
        EnableDepthMask = FALSE;
        EnableCulling = FALSE;
    }
}
