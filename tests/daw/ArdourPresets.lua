-- The factory presets in Ardour's preset menu, run by ardour7-lua on the dummy
-- audio backend (ArdourPresetsCheck.sh).
--   LV2: every preset in the bundle's presets.ttl is listed; loaded, it sets
--     Ardour's controls to the preset's port values, and the state Ardour
--     saves for the plug-in is the preset's, byte for byte but for the
--     read-only meter's value.
--   VST3: every preset of the plug-in (kellwyn_daw_check's table) is listed
--     from its .vstpreset file.
-- Each check prints "CHECK <name> ok|FAIL <detail>", as ArdourSession.lua's.
-- Arguments: SESSION_FOLDER LV2 URI BUNDLE EXPECTATIONS.lua
--            SESSION_FOLDER VST3 EXPECTATIONS.lua

local session_folder, format = arg[1], arg[2]

local function check (name, ok, detail)
    print (string.format ("CHECK %s %s %s", name, ok and "ok" or "FAIL", detail or ""))
    io.stdout:flush ()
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

-- Each subject of presets.ttl that carries a state, with that state's text,
-- and its port values by symbol.
local function presets_in (bundle)
    local states, ports = {}, {}
    local text = read (bundle .. "/presets.ttl") or ""
    for subject, body in text:gmatch ("\n<([^>]+)>\n(.-)%.\n") do
        local state = body:match (':StateString> "([^"]*)"')
        if state then
            states[subject], ports[subject] = state, {}
            for symbol, value in body:gmatch ('lv2:symbol "([^"]+)" ;%s*pset:value ([-0-9.e]+)') do
                ports[subject][symbol] = tonumber (value)
            end
        end
    end
    return states, ports
end

-- The controls of a plug-in that Ardour shows, by their ports' symbols.
local function controlsBySymbol (insert, expected)
    local names = { enabled = "Enabled" }
    for _, parameter in ipairs (expected.parameters) do
        if parameter.port then names[parameter.port.symbol] = parameter.port.name end
    end
    local byName, controls = {}, {}
    local automatable = insert:to_automatable ()
    for parameter in automatable:all_automatable_params ():iter () do
        local control = automatable:automation_control (parameter, false)
        if not control:isnil () then byName[control:desc ().label] = control end
    end
    for symbol, name in pairs (names) do controls[symbol] = byName[name] end
    return controls
end

local function checkLv2 (session, uri, bundle, expectations)
    -- One track per preset, each with the plug-in and the preset loaded.
    local expected, portValues = presets_in (bundle)
    local count = 0
    for _ in pairs (expected) do count = count + 1 end
    local listed, missing, refused, loaded, shown = {}, {}, {}, {}, {}
    local probe = ARDOUR.LuaAPI.new_plugin (session, uri, ARDOUR.PluginType.LV2, "")
    if not probe:isnil () then
        for preset in probe:to_plugininsert ():plugin (0):get_info ():get_presets (false):iter () do
            listed[preset.uri] = preset.label
        end
    end
    for preset_uri, state in pairs (expected) do
        if not listed[preset_uri] then
            missing[#missing + 1] = preset_uri
        else
            local track = session:new_audio_track (2, 2, nil, 1, listed[preset_uri], ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
            local insert = ARDOUR.LuaAPI.new_plugin (session, uri, ARDOUR.PluginType.LV2, "")
            track:add_processor_by_index (insert, 0, nil, true)
            local plugin = insert:to_plugininsert ():plugin (0)
            if plugin:load_preset (plugin:preset_by_uri (preset_uri)) then
                loaded[#loaded + 1] = { id = insert:to_stateful ():id ():to_s (), name = listed[preset_uri], state = state }
                local controls = controlsBySymbol (insert:to_insert (), expectations)
                for symbol, value in pairs (portValues[preset_uri]) do
                    local control = controls[symbol]
                    if not control or math.abs (control:get_value () - value) > 1e-6 * math.max (1, math.abs (value)) then
                        shown[#shown + 1] = string.format ("%s: %s shows %s, not %.9g", listed[preset_uri], symbol,
                                                           control and string.format ("%.9g", control:get_value ()) or "nothing", value)
                    end
                end
            else
                refused[#refused + 1] = listed[preset_uri]
            end
        end
    end
    check ("presets-listed", not probe:isnil () and count > 0 and #missing == 0,
           probe:isnil () and "Ardour does not find the plug-in"
           or count == 0 and "the bundle has no presets"
           or #missing == 0 and string.format ("Ardour's preset menu lists all %d presets of the bundle", count)
           or "not in Ardour's preset menu: " .. table.concat (missing, ", "))

    check ("presets-shown", #loaded > 0 and #shown == 0, #shown == 0 and
           string.format ("Ardour's controls show the port values of each of %d presets loaded", #loaded) or table.concat (shown, "; "))

    session:save_state ("", false, false, false, false, false)
    local wrong = {}
    for _, entry in ipairs (loaded) do
        local saved = read (session_folder .. "/plugins/" .. entry.id .. "/state1/state.ttl")
        local state = saved and saved:match (':StateString> "([^"]*)"')
        if not state or without_meter (decode (state)) ~= without_meter (decode (entry.state)) then
            wrong[#wrong + 1] = entry.name
        end
    end
    for _, name in ipairs (refused) do wrong[#wrong + 1] = name .. " (Ardour cannot load it)" end
    check ("presets-loaded", #loaded > 0 and #wrong == 0, #wrong == 0
           and string.format ("each of %d presets loaded in Ardour leaves the plug-in with the preset's state", #loaded)
           or "the plug-in's state after loading is not the preset's: " .. table.concat (wrong, ", "))
end

-- Ardour 7.3 lists a VST3 plug-in's .vstpreset files, but its Lua programs
-- never return from loading one (the framework's VST3 hosting loads them in
-- the host tests, PresetFiles.*): the listing is checked here.
local function checkVst3 (session, expected)
    local info
    for candidate in ARDOUR.LuaAPI.list_plugins ():iter () do
        if candidate.type == ARDOUR.PluginType.VST3 and candidate.name == expected.name then info = candidate end
    end
    local listed, missing = {}, {}
    if info then
        for preset in info:get_presets (false):iter () do
            listed[preset.label] = preset.uri
        end
    end
    for _, name in ipairs (expected.presets) do
        if not listed[name] then missing[#missing + 1] = name end
    end
    check ("presets-listed", info ~= nil and #expected.presets > 0 and #missing == 0,
           not info and "Ardour does not find the plug-in"
           or #missing == 0 and string.format ("Ardour's preset menu lists all %d preset files", #expected.presets)
           or "not in Ardour's preset menu: " .. table.concat (missing, ", "))
end

ARDOUR.config ():set_hide_dummy_backend (false)
AudioEngine:set_backend ("None (Dummy)", "", "")
local session = create_session (session_folder, "presets", 48000)
assert (session, "Ardour could not create the session")
if format == "LV2" then
    checkLv2 (session, arg[3], arg[4], dofile (arg[5]))
else
    checkVst3 (session, dofile (arg[3]))
end
