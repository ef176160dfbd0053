#version 120
technique Default
{
    pass P0
    {
        VertexShader = console-test-vs.glsl;
        PixelShader = console-test-ps.glsl;
        EnableBlending = FALSE;
        EnableDepthTest = FALSE;
        EnableDepthMask = FALSE;
        EnableCulling = FALSE;
    }
}
