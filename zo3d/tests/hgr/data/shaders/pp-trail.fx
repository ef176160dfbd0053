#version 120
technique Default
{
    pass P0
    {
        VertexShader = overlay-vs.glsl;
        PixelShader = trail-ps.glsl;
        EnableBlending = FALSE;
        EnableDepthTest = FALSE;
        EnableDepthMask = FALSE;
        EnableCulling = FALSE;
    }
}
