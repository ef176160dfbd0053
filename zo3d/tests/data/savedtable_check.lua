-- Loads a saved table the way the engine reads it, with a fresh table as the chunk's
-- environment and its one argument, and prints it as the statement "dump = {...}":
-- keys sorted, strings in %q, numbers in %.17g.
local chunk = assert(loadfile(arg[1]))
local t = {}
setfenv(chunk, t)
chunk(t)

local function text(v)
  if type(v) == "string" then return string.format("%q", v) end
  if type(v) ~= "number" then return tostring(v) end
  if v ~= v then return "0/0" end
  if v == math.huge then return "1/0" end
  if v == -math.huge then return "-1/0" end
  return string.format("%.17g", v)
end

local function dump(t, out)
  local keys = {}
  for k in pairs(t) do keys[#keys + 1] = k end
  table.sort(keys, function(a, b) return type(a) .. text(a) < type(b) .. text(b) end)
  out[#out + 1] = "{\n"
  for _, k in ipairs(keys) do
    out[#out + 1] = "[" .. text(k) .. "] = "
    if type(t[k]) == "table" then dump(t[k], out) else out[#out + 1] = text(t[k]) end
    out[#out + 1] = ",\n"
  end
  out[#out + 1] = "}"
end

local out = {"dump = "}
dump(t, out)
io.write(table.concat(out), "\n")
