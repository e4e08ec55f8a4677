-- A session and a user preset saved with the suite's LV2 builds before their
-- control ports (tests/daw/fixtures), opened by ardour7-lua with today's
-- build (Lv2FixtureCheck.sh):
--
--   ardour7-lua Lv2FixtureSession.lua session CASE.lua   reopens the session and saves it again;
--   ardour7-lua Lv2FixtureSession.lua preset CASE.lua    reopens a copy of it, sets every control
--       of the plug-in to its default, loads the user preset "Fixture" and saves.
--
-- Both write the facts the export comparison needs. CASE.lua returns the
-- session's folder, where to write the facts and the plug-in's expectations
-- (kellwyn_daw_check). Each check prints "CHECK <name> ok|FAIL <detail>".

local mode, caseFile = arg[1], arg[2]
local case = dofile (caseFile)
local NoGroup = PBD.GroupControlDisposition.NoGroup

local function check (name, ok, detail)
    print (string.format ("CHECK %s %s %s", name, ok and "ok" or "FAIL", detail or ""))
    io.stdout:flush ()
end

local function settle (seconds)
    ARDOUR.LuaAPI.usleep (math.floor (seconds * 1e6))
end

local function writeFacts (session, track)
    local region
    for r in track:playlist ():region_list ():iter () do region = r end
    local facts = io.open (case.facts, "w")
    facts:write (string.format ("block=%d\nrate=%d\n", session:get_block_size (), session:nominal_sample_rate ()))
    local range = session:locations ():session_range_location ()
    facts:write (string.format ("position=%d\nstart=%d\nlength=%d\ntotal=%d\nsources=(", region:position ():samples (),
                                region:start ():samples (), region:length ():samples (), range:_end ():samples ()))
    for c = 0, region:to_audioregion ():n_channels () - 1 do
        facts:write (string.format ("'%s' ", region:source (c):to_filesource ():path ()))
    end
    facts:write (")\n")
    facts:close ()
end

-- Every control of the plug-in at its port's default (the plug-in's own
-- bypass is the "Enabled" port, at 1).
local function setDefaults (insert)
    local automatable = insert:to_automatable ()
    local defaults = {}
    for _, parameter in ipairs (case.expected.parameters) do
        if parameter.port then defaults[parameter.port.name] = parameter.port.default end
    end
    for parameter in automatable:all_automatable_params ():iter () do
        local control = automatable:automation_control (parameter, false)
        local value = not control:isnil () and (defaults[control:desc ().label] or (control:desc ().label == "Enabled" and 1))
        if value then control:set_value (value, NoGroup) end
    end
end

ARDOUR.config ():set_hide_dummy_backend (false)
AudioEngine:set_backend ("None (Dummy)", "", "")
local session = load_session (case.session, "fixture")
assert (session, "Ardour could not open the fixture's session")
settle (0.5)
local track
for route in session:get_tracks ():iter () do track = route:to_track () end
local processor = track:nth_plugin (0)
check ("reopened", not processor:isnil () and processor:to_insert ():plugin (0):name () == case.expected.name,
       processor:isnil () and "the plug-in is missing from the reopened session" or "the plug-in is back on its track")
if processor:isnil () then return end
track:panner_shell ():set_bypassed (true)
session:master_out ():panner_shell ():set_bypassed (true)

if mode == "preset" then
    local insert = processor:to_insert ()
    setDefaults (insert)
    settle (0.3)
    local plugin = insert:plugin (0)
    local preset = plugin:preset_by_label ("Fixture")
    check ("preset-loaded", preset ~= nil and plugin:load_preset (preset), "Ardour loads the user preset \"Fixture\"")
    settle (0.3)
end

session:save_state ("", false, false, false, false, false)
writeFacts (session, track)
