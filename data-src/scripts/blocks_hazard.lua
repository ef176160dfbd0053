-- No hazard blocks.
hazardBlocks = {}
