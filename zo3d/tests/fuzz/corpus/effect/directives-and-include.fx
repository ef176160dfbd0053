#version 120
#define ENABLE_MOVEUV
priority = 2;
sort = BackToFront;
technique Default
{
    #ifdef ENABLE_MOVEUV
    pass P0
    {
        #include "missing.fxh"
        VertexShader = v.glsl;
        PixelShader = p.glsl;
        EnableBlending = TRUE;
    }
    #else
    pass P1 { }
    #endif
}
