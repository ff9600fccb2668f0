-- Driven through ardour7-lua, headless on the dummy backend at 48 kHz, by the cases that work the plug-in's
-- parameters through Ardour's own controls. Loads the session SESSION_DIR/SESSION_NAME and, on the plug-in on
-- track "Gen", does what these hold, each a list of entries separated by ";":
-- SETTINGS "name,value,low,high": sets the parameter of that name to the value, as a user turning its control
--   does;
-- AUTOMATION "name,quarter,before,after,low,high": the parameter's lane steps from `before` to `after` at that
--   quarter note, and holds its value until the next change;
-- READ "name,low,high": prints "holds<TAB>name<TAB>value" with the value Ardour holds for the parameter.
-- Values are the plug-in's own (a choice's index, an octave, a control 0..1) between low and high, written and
-- read in whatever range Ardour gives the control. The session is saved when anything was set or automated.
local dir = os.getenv ("SESSION_DIR")
local name = os.getenv ("SESSION_NAME")
local period = tonumber (os.getenv ("PERIOD"))
local ticks_per_quarter = 1920

dofile ((debug.getinfo (1, "S").source:match ("^@(.*/)") or "./") .. "ardour_engine.lua")
start_engine (period)
assert (load_session (dir, name), "the session did not load")

local processor = Session:route_by_name ("Gen"):nth_plugin (0)
assert (not processor:isnil (), "no plug-in on Gen")
local automatable = processor:to_automatable ()

-- The control of the parameter of this name: a VST3's and an LV2's controls carry the parameter's name.
local function control_of (label)
  local names = {}
  for _, param in ipairs (automatable:all_automatable_params ():table ()) do
    local control = automatable:automation_control (param, false)
    if not control:isnil () then
      if control:name () == label then return control end
      table.insert (names, control:name ())
    end
  end
  error ("the plug-in has no parameter " .. label .. " among: " .. table.concat (names, ", "))
end

-- A plug-in value between low and high as the control's, and back.
local function in_control_range (control, value, low, high)
  local descriptor = control:desc ()
  local fraction = (tonumber (value) - tonumber (low)) / (tonumber (high) - tonumber (low))
  return descriptor.lower + fraction * (descriptor.upper - descriptor.lower)
end

local function in_plugin_range (control, value, low, high)
  local descriptor = control:desc ()
  local fraction = (value - descriptor.lower) / (descriptor.upper - descriptor.lower)
  return tonumber (low) + fraction * (tonumber (high) - tonumber (low))
end

-- The entries of a variable, each split at its commas.
local function entries (variable, fields)
  local result = {}
  for entry in string.gmatch (os.getenv (variable) or "", "[^;]+") do
    local values = {}
    for value in string.gmatch (entry, "[^,]+") do table.insert (values, value) end
    assert (#values == fields, variable .. " holds an entry without " .. fields .. " fields: " .. entry)
    table.insert (result, values)
  end
  return result
end

local changed = false

for _, setting in ipairs (entries ("SETTINGS", 4)) do
  local label, value, low, high = table.unpack (setting)
  local control = control_of (label)
  control:set_value (in_control_range (control, value, low, high), PBD.GroupControlDisposition.NoGroup)
  print (string.format ("set %s %g", label, control:get_value ()))
  changed = true
end
-- A user saves well after turning a control: the plug-in has run a few cycles with the new values by then.
if changed then
  local settled = AudioEngine:processed_samples () + 4 * period
  assert (wait_until (function () return AudioEngine:processed_samples () >= settled end, 20),
          "the engine stopped running")
end

local lanes = {}
for _, change in ipairs (entries ("AUTOMATION", 6)) do
  local label, quarter, before, after, low, high = table.unpack (change)
  local control = control_of (label)
  local list = control:alist ()
  if not lanes[label] then
    list:clear_list ()
    lanes[label] = control
  end
  -- The lane's points in musical time, a tick apart: `before` up to the tick ahead of the change, `after` from it.
  local at = math.floor (tonumber (quarter) * ticks_per_quarter + 0.5)
  local first, second = in_control_range (control, before, low, high), in_control_range (control, after, low, high)
  list:add (Temporal.timepos_t.from_ticks (at - 1), first, false, false)
  list:add (Temporal.timepos_t.from_ticks (at), second, false, false)
  print (string.format ("automation %s tick %d %g %g", label, at, first, second))
  changed = true
end
for _, control in pairs (lanes) do
  control:set_automation_state (ARDOUR.AutoState.Play)
end

for _, read in ipairs (entries ("READ", 3)) do
  local label, low, high = table.unpack (read)
  local control = control_of (label)
  print (string.format ("holds\t%s\t%.9g", label, in_plugin_range (control, control:get_value (), low, high)))
end

if changed then
  Session:save_state ("", false, false, false, false, false)
end

processor = nil
automatable = nil
lanes = nil
close ()
print ("done")
