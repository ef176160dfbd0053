EnableDepthTest = FALSE;
EnableDepthMask = FALSE;
EnableCulling = FALSE;
