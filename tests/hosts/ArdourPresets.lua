-- Ardour's own view of the suite's LV2 presets, run by ardour7-lua on the
-- dummy audio backend (ArdourPresetsCheck.sh): every preset in a bundle's
-- presets.ttl is in Ardour's preset list of its plug-in, and loading it in
-- Ardour gives the plug-in exactly the preset's state: the state Ardour saves
-- for the plug-in afterwards is the preset's, byte for byte but for the
-- read-only meter's value.
-- Arguments: SESSION_FOLDER URI BUNDLE [URI BUNDLE ...]

local session_folder = arg[1]
local failures = 0
local function fail (message)
    print ("FAIL: " .. message)
    failures = failures + 1
end

local function read (path)
    local file = io.open (path, "r")
    if not file then return nil end
    local text = file:read ("a")
    file:close ()
    return text
end

-- The state block behind a state text: the framework's base64, whose 64
-- characters each give the next six bits, lowest first, after the length.
local alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
local function decode (text)
    local size, chars = text:match ("^(%d+)%.(.*)$")
    local bytes, bits, count = {}, 0, 0
    for c in chars:gmatch (".") do
        bits = bits | ((alphabet:find (c, 1, true) - 1) << count)
        count = count + 6
        while count >= 8 do
            bytes[#bytes + 1] = string.char (bits & 0xff)
            bits, count = bits >> 8, count - 8
        end
    end
    return table.concat (bytes):sub (1, tonumber (size))
end

-- A state block without the value of the read-only "hostmeter", which the
-- plug-in writes as it runs: its entry's "value" (a double: size, type and
-- eight bytes) follows the identifier.
local function without_meter (block)
    local at = block:find ("hostmeter\0value\0", 1, true)
    if not at then return block end
    local value = at + #"hostmeter\0value\0"
    return block:sub (1, value - 1) .. block:sub (value + 11)
end

-- Each subject of presets.ttl that carries a state, with that state's text.
local function presets_in (bundle)
    local states = {}
    local text = read (bundle .. "/presets.ttl") or ""
    for subject, body in text:gmatch ("\n<([^>]+)>\n(.-)%.\n") do
        local state = body:match (':StateString> "([^"]*)"')
        if state then states[subject] = state end
    end
    return states
end

ARDOUR.config ():set_hide_dummy_backend (false)
AudioEngine:set_backend ("None (Dummy)", "", "")
local session = create_session (session_folder, "presets", 48000)
assert (session, "no session")

-- One track per preset, each with the plug-in and the preset loaded.
local loaded = {}
for i = 2, #arg, 2 do
    local uri, bundle = arg[i], arg[i + 1]
    local expected = presets_in (bundle)
    if next (expected) == nil then fail (bundle .. " has no presets") end
    local listed = {}
    local probe = ARDOUR.LuaAPI.new_plugin (session, uri, ARDOUR.PluginType.LV2, "")
    if probe:isnil () then
        fail (uri .. ": Ardour does not find the plug-in")
    else
        for preset in probe:to_plugininsert ():plugin (0):get_info ():get_presets (false):iter () do
            listed[preset.uri] = preset.label
        end
    end
    for preset_uri, state in pairs (expected) do
        if not listed[preset_uri] then
            fail (uri .. ": Ardour does not list the preset " .. preset_uri)
        else
            local track = session:new_audio_track (2, 2, nil, 1, listed[preset_uri], ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
            local insert = ARDOUR.LuaAPI.new_plugin (session, uri, ARDOUR.PluginType.LV2, "")
            track:add_processor_by_index (insert, 0, nil, true)
            local plugin = insert:to_plugininsert ():plugin (0)
            if not plugin:load_preset (plugin:preset_by_uri (preset_uri)) then
                fail (uri .. ": Ardour cannot load " .. listed[preset_uri])
            else
                loaded[#loaded + 1] = { id = insert:to_stateful ():id ():to_s (), name = listed[preset_uri], state = state }
            end
        end
    end
end

session:save_state ("", false, false, false, false, false)
for _, entry in ipairs (loaded) do
    local saved = read (session_folder .. "/plugins/" .. entry.id .. "/state1/state.ttl")
    local state = saved and saved:match (':StateString> "([^"]*)"')
    if not state or without_meter (decode (state)) ~= without_meter (decode (entry.state)) then
        fail (entry.name .. ": the plug-in's state after loading the preset is not the preset's")
    end
end

print (string.format ("%d presets listed and loaded by Ardour, %d failures", #loaded, failures))
if failures > 0 then os.exit (1) end
