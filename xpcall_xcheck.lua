
native = native or function() error("native failure", 0) end
local lines, calls = {}, 0
local function show(...)
    local t = {}
    for i = 1, select("#", ...) do t[i] = tostring((select(i, ...))) end
    lines[#lines + 1] = table.concat(t, " ")
end
local function handler(m)
    calls = calls + 1
    return "handled " .. (type(m) == "string" and (m:match("native failure") or m:match("x") or m:match(": (.*)$")) or "value")
end
show(xpcall(function() error("x") end, handler))
show(xpcall(function() error({code = 1}) end, function() calls = calls + 1 return "handled table" end))
show(xpcall(function() local t = nil return t.x end, handler))
show(xpcall(function() return string.rep() end, handler))
show(xpcall(native, handler))
show(xpcall(function() native() end, handler))
show(xpcall(function() error("x") end, function() error("y") end))
show(xpcall(function() return 1, "a", nil end, handler))
show(xpcall(function(...) return select("#", ...) end, handler))
show(pcall(xpcall, function() end))
show(calls)
out = table.concat(lines, "\n")
