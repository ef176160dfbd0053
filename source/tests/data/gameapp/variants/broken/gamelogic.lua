-- Fails to compile: the host stays not ready and has no start-up assets.
function createStartUpAssets(
