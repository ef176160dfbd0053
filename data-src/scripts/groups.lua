-- No block groups beyond the block files' own.
groups = {}
