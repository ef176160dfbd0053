-- No static blocks that break.
staticFragileBlocks = {}
