-- No bonus score objects.
scoreObjects = {}
