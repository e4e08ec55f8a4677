-- One plug-in in one format on one track, in an Ardour session driven by
-- Ardour's own Lua interpreter (ardour7-lua) on its dummy audio backend.
--
--   ardour7-lua ArdourSession.lua create CASE.lua   makes the session: inserts the
--       plug-in, checks what Ardour shows of it, sets the case's settings,
--       records the backend's input through it and saves;
--   ardour7-lua ArdourSession.lua reopen CASE.lua   opens the saved session and
--       checks that the settings came back.
--
-- CASE.lua (written by ArdourCheck.sh) returns a table: session folder, format,
-- track channels, expected LV2 class, the plug-in's expectations (from
-- kellwyn_daw_check) and where to write the facts the export comparison needs.
-- Each check prints one line, "CHECK <name> ok|FAIL <detail>"; the driver
-- weighs them against the list of known faults.
--
-- To add a check: write a function taking (case, insert) and add it to the
-- list of the mode it belongs to, at the bottom.

local mode, caseFile = arg[1], arg[2]
local case = dofile (caseFile)
local expected = case.expected
local NoGroup = PBD.GroupControlDisposition.NoGroup
local pluginType = ARDOUR.PluginType[case.ardourType]
local isLv2 = case.format == "LV2"

local function check (name, ok, detail)
    print (string.format ("CHECK %s %s %s", name, ok and "ok" or "FAIL", detail or ""))
    io.stdout:flush()
end

local function near (a, b)
    return a ~= nil and b ~= nil and math.abs (a - b) <= 1e-6 * math.max (1, math.abs (b))
end

-- Lets the engine run cycles: LV2 values, settings and the transport all
-- travel through the process thread.
local function settle (seconds)
    ARDOUR.LuaAPI.usleep (math.floor (seconds * 1e6))
end

-- The controls Ardour shows for the plug-in's parameters, by name. VST
-- parameters are plug-in parameters on a 0..1 scale; LV2 parameters are
-- control ports in the numbers the plug-in's editor shows.
local function controlsOf (insert)
    local controls, names = {}, {}
    local automatable = insert:to_automatable()
    for parameter in automatable:all_automatable_params():iter() do
        local control = automatable:automation_control (parameter, false)
        if parameter:type() == ARDOUR.AutomationType.PluginAutomation and not control:isnil() then
            local name = control:desc().label
            controls[name] = control
            names[#names + 1] = name
        end
    end
    return controls, names
end

-- The name of a parameter's control: an LV2 port's (the plug-in's own bypass
-- is its "Enabled" port, the host's switch), else the parameter's.
local function controlName (parameter)
    return isLv2 and parameter.port and parameter.port.name or parameter.name
end

-- Whether the host shows the parameter as a control it may write: not the
-- meters (LV2: output ports).
local function isControl (parameter)
    return not parameter.readOnly and (not isLv2 or parameter.port ~= nil)
end

-- What a parameter's control should read: the normalised value for VST, the
-- port's value for LV2.
local function shownValue (parameter, setting)
    if setting then
        return isLv2 and setting.port or setting.normalised
    end
    return isLv2 and parameter.port.default or parameter.normalisedDefault
end

local function settingFor (name)
    for _, setting in ipairs (expected.settings) do
        if setting.name == name then return setting end
    end
end

-- Checks what the controls show: each parameter's default, or with
-- `withSettings` the values set; `onlySet` checks the settings alone.
local function checkValues (name, insert, withSettings, onlySet)
    local controls = controlsOf (insert)
    local wrong = {}
    for _, parameter in ipairs (expected.parameters) do
        local name = controlName (parameter)
        local control, setting = controls[name], settingFor (parameter.name)
        local wanted = isControl (parameter) and (setting or not onlySet)
        if wanted and not control then
            wrong[#wrong + 1] = "no control \"" .. name .. "\""
        elseif wanted then
            local want = shownValue (parameter, withSettings and setting)
            if not near (control:get_value(), want) then
                wrong[#wrong + 1] = string.format ("%s shows %.9g, not %.9g", name, control:get_value(), want)
            end
        end
    end
    check (name, #wrong == 0, #wrong == 0 and (onlySet and "every setting shows" or "every control shows its value")
           or table.concat (wrong, "; "))
end

-- The plug-in's own bypass parameter, if it has one.
local function ownBypass()
    for _, parameter in ipairs (expected.parameters) do
        if parameter.id == "bypass" then return parameter end
    end
end

---------------------------------------------------------------- create checks

local function checkClass (case, insert)
    if not isLv2 then return end
    local category = insert:plugin (0):get_info().category
    check ("lv2-class", category == case.lv2Class, string.format ("Ardour files it under \"%s\" (expected \"%s\")", category, case.lv2Class))
end

-- Which of the track's channels Ardour feeds each of the plug-in's inputs:
-- left and right in turn on a stereo track, the one channel to every input
-- on a mono track.
local function checkInputs (case, insert)
    local inputs = insert:natural_input_streams():n_audio()
    local map, audio = insert:input_map (0), ARDOUR.DataType ("audio")
    local fed, right = {}, true
    for pin = 0, inputs - 1 do
        local channel = map:get (audio, pin)
        fed[#fed + 1] = string.format ("input %d <- channel %d", pin + 1, channel + 1)
        right = right and channel == (case.channels == 2 and pin or 0)
    end
    local track = case.channels == 2 and "stereo" or "mono"
    check ("inputs", right and inputs == 2, string.format ("on a %s track the plug-in takes %d input(s): %s", track, inputs, table.concat (fed, ", ")))
end

local function checkParameters (case, insert)
    local controls, names = controlsOf (insert)
    local problems, listed = {}, {}
    for _, parameter in ipairs (expected.parameters) do
        local name = controlName (parameter)
        local control = controls[name]
        listed[name] = true
        if isControl (parameter) then
            if not control then
                problems[#problems + 1] = "no control \"" .. name .. "\""
            elseif isLv2 and not (near (control:desc().lower, parameter.port.min) and near (control:desc().upper, parameter.port.max)) then
                problems[#problems + 1] = string.format ("%s ranges %.9g to %.9g, not %.9g to %.9g", name,
                                                         control:desc().lower, control:desc().upper, parameter.port.min, parameter.port.max)
            end
        end
    end
    -- The host's own bypass is a parameter too, in VST3 and LV2 (how many
    -- bypasses there are is checkOneBypass's matter), and LV2's free-wheeling.
    local hostControls = { VST3 = { Bypass = true }, LV2 = { Enabled = true, ["Free Wheeling"] = true } }
    for _, name in ipairs (names) do
        if not listed[name] and not (hostControls[case.format] or {})[name] then
            problems[#problems + 1] = "unexpected control \"" .. name .. "\""
        end
    end
    check ("parameters", #problems == 0, #problems == 0 and string.format ("%d controls with the expected names%s", #names,
           isLv2 and " and ranges" or "") or table.concat (problems, "; "))
end

local function checkReadOnly (case, insert)
    local controls = controlsOf (insert)
    for _, parameter in ipairs (expected.parameters) do
        if parameter.readOnly then
            check ("read-only", controls[parameter.name] == nil, "\"" .. parameter.name .. "\" is "
                   .. (controls[parameter.name] and "a control the host may write" or "not writable"))
        end
    end
end

-- A VST3 host bypasses a plug-in through the parameter flagged as its bypass,
-- an LV2 host through the port designated lv2:enabled: the plug-in's own
-- bypass must be that one, not one beside it.
local function checkOneBypass (case, insert)
    local own = ownBypass()
    if not own or case.format == "VST" then return end
    local controls, names = controlsOf (insert)
    local bypasses = {}
    for _, name in ipairs (names) do
        if name:lower():find ("bypass") or name:lower():find ("enabled") then bypasses[#bypasses + 1] = name end
    end
    check ("one-bypass", #bypasses == 1 and bypasses[1] == controlName (own), "bypass controls: " .. table.concat (bypasses, ", "))
end

local function checkDefaults (case, insert)
    checkValues ("values", insert, false)
end

-- The default Ardour takes from an LV2 plug-in's metadata for each control
-- (what its generic controls reset to).
local function checkLv2Defaults (case, insert)
    if not isLv2 then return end
    local controls = controlsOf (insert)
    local wrong = {}
    for _, parameter in ipairs (expected.parameters) do
        local control = isControl (parameter) and controls[controlName (parameter)]
        if control and not near (control:desc().normal, parameter.port.default) then
            wrong[#wrong + 1] = string.format ("%s defaults to %.9g, not %.9g", controlName (parameter), control:desc().normal, parameter.port.default)
        end
    end
    check ("defaults", #wrong == 0, #wrong == 0 and "every control has the plug-in's default" or table.concat (wrong, "; "))
end

local function applySettings (case, insert)
    local controls = controlsOf (insert)
    for _, setting in ipairs (expected.settings) do
        local control = controls[setting.name]
        if control then
            control:set_value (shownValue (nil, setting), NoGroup)
        else
            check ("values-set", false, "no control to set \"" .. setting.name .. "\"")
        end
    end
    settle (0.3)
    checkValues ("values-set", insert, true, true)
end

-- The first setting comes from an automation lane instead: the control is
-- set back to its default and a lane holding the setting plays. The export
-- (the audio check) then sounds as the settings do only if the lane played.
local function automationLane (insert)
    local setting = expected.settings[1]
    local control = setting and controlsOf (insert)[setting.name]
    if control then
        local list = control:alist()
        list:add (Temporal.timepos_t (0), shownValue (nil, setting), false, true)
        list:add (Temporal.timepos_t (case.rate * 60), shownValue (nil, setting), false, true)
        return control, setting, list
    end
end

local function applyAutomation (case, insert)
    local control, setting, list = automationLane (insert)
    if not control then return end
    for _, parameter in ipairs (expected.parameters) do
        if parameter.name == setting.name then control:set_value (shownValue (parameter), NoGroup) end
    end
    control:set_automation_state (ARDOUR.AutoState.Play)
    settle (0.3)
    check ("automation", list:size() == 2 and near (control:get_value(), shownValue (nil, setting)),
           string.format ("\"%s\" plays a lane at %.9g: the control reads %.9g", setting.name, shownValue (nil, setting), control:get_value()))
end

---------------------------------------------------------------- reopen checks

local function checkRestored (case, insert)
    checkValues ("values-restored", insert, true)
end

local function checkAutomationRestored (case, insert)
    local setting = expected.settings[1]
    local control = setting and controlsOf (insert)[setting.name]
    if not control then return end
    local list = control:alist()
    local value = list:size() > 0 and list:eval (Temporal.timepos_t (case.lead))
    check ("automation-restored", control:automation_state() == ARDOUR.AutoState.Play and list:size() == 2 and near (value, shownValue (nil, setting)),
           string.format ("\"%s\": %d lane points, %s, at %s", setting.name, list:size(),
                          control:automation_state() == ARDOUR.AutoState.Play and "playing" or "not playing", tostring (value)))
end

----------------------------------------------------------------------- session

local function writeFacts (session, track)
    local region
    for r in track:playlist():region_list():iter() do region = r end
    local facts = io.open (case.facts, "w")
    -- The dummy backend's default period, which ardour7-export runs at too.
    facts:write (string.format ("block=%d\nrate=%d\n", session:get_block_size(), session:nominal_sample_rate()))
    if region then
        local range = session:locations():session_range_location()
        facts:write (string.format ("position=%d\nstart=%d\nlength=%d\ntotal=%d\nsources=(", region:position():samples(),
                                    region:start():samples(), region:length():samples(), range:_end():samples()))
        for c = 0, region:to_audioregion():n_channels() - 1 do
            facts:write (string.format ("'%s' ", region:source (c):to_filesource():path()))
        end
        facts:write (")\n")
    end
    facts:close()
end

-- Plays the dummy backend's input (noise) into the armed track for a while,
-- starting `lead` samples into the session, then leaves silence after it: the
-- silence on both sides gives every block the export processes the same
-- content in Ardour and in the renderer.
local function record (session, track)
    session:request_locate (case.lead, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
    settle (0.2)
    track:rec_enable_control():set_value (1, NoGroup)
    session:maybe_enable_record (false)
    session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
    settle (case.seconds)
    session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
    settle (0.3)
    track:rec_enable_control():set_value (0, NoGroup)
    track:monitoring_control():set_value (ARDOUR.MonitorChoice.MonitorDisk, NoGroup)

    local count = 0
    for region in track:playlist():region_list():iter() do
        local audio = region:to_audioregion()
        audio:set_fade_in_active (false)
        audio:set_fade_out_active (false)
        count = count + 1
        local range = session:locations():session_range_location()
        range:set_start (Temporal.timepos_t (0), false)
        range:set_end (Temporal.timepos_t (region:position():samples() + region:length():samples() + case.tail), false)
    end
    check ("recorded", count == 1, string.format ("%d region(s) recorded", count))
end

local function findPlugin()
    for info in ARDOUR.LuaAPI.list_plugins():iter() do
        if info.type == pluginType and info.name == expected.name then
            return info
        end
    end
end

local function createSession (checks)
    ARDOUR.config():set_hide_dummy_backend (false)
    local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
    backend:set_device_name ("Uniform White Noise")
    local session = create_session (case.session, "check", case.rate)
    assert (session, "Ardour could not create the session")

    local info = findPlugin()
    check ("found", info ~= nil and info.creator == expected.maker, info and string.format ("%s by %s, %s", info.name, info.creator, info.unique_id)
           or "Ardour lists no " .. case.format .. " plug-in named " .. expected.name)
    if not info then return end

    local tracks = session:new_audio_track (case.channels, 2, nil, 1, "track", ARDOUR.PresentationInfo.max_order,
                                            ARDOUR.TrackMode.Normal, true, false)
    local track = tracks:front()
    local processor = ARDOUR.LuaAPI.new_plugin (session, info.unique_id, info.type, "")
    local inserted = not processor:isnil() and track:add_processor_by_index (processor, 0, nil, true) == 0
    check ("inserted", inserted, string.format ("on a %s track", case.channels == 1 and "mono" or "stereo"))
    if not inserted then return end

    -- Ardour's headless tools load no panner; a bypassed panner passes each
    -- channel straight to its output, as a stereo panner at the centre does.
    track:panner_shell():set_bypassed (true)
    session:master_out():panner_shell():set_bypassed (true)
    settle (0.5)

    local insert = processor:to_insert()
    for _, run in ipairs (checks) do run (case, insert) end
    record (session, track)
    settle (0.1)
    session:save_state ("", false, false, false, false, false)
    writeFacts (session, track)
end

local function reopenSession (checks)
    local session = load_session (case.session, "check")
    assert (session, "Ardour could not open the saved session")
    settle (0.5)
    for track in session:get_tracks():iter() do
        local processor = track:nth_plugin (0)
        check ("reopened", not processor:isnil(), processor:isnil() and "the plug-in is missing from the reopened session" or "the plug-in is back on its track")
        if not processor:isnil() then
            for _, run in ipairs (checks) do run (case, processor:to_insert()) end
        end
    end
end

if mode == "create" then
    createSession { checkClass, checkInputs, checkParameters, checkReadOnly, checkOneBypass, checkDefaults, checkLv2Defaults,
                    applySettings, applyAutomation }
elseif mode == "reopen" then
    reopenSession { checkRestored, checkAutomationRestored }
else
    error ("usage: ardour7-lua ArdourSession.lua create|reopen CASE.lua")
end
