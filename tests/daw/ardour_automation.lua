-- Driven by ardour_automates_parameters.py through ardour7-lua, headless on the dummy backend at 48 kHz.
-- Loads the session SESSION_DIR/SESSION_NAME, writes automation lanes for the plug-in on track "Gen" and
-- saves it; ardour_session.lua then records it. AUTOMATION holds changes "id,name,quarter,before,after,low,high"
-- separated by ";": the parameter of that ID and name steps from `before` to `after` at that quarter note. Values are
-- the plug-in's own (a choice's index, an octave, a control 0..1) between low and high, and are written in
-- whatever range Ardour gives the parameter. A lane holds its value until the next change.
local dir = os.getenv ("SESSION_DIR")
local name = os.getenv ("SESSION_NAME")
local ticks_per_quarter = 1920

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Silence")
backend:set_sample_rate (48000)
backend:set_buffer_size (tonumber (os.getenv ("PERIOD")))
assert (AudioEngine:start (false) == 0, "the dummy backend did not start")
assert (load_session (dir, name), "the session did not load")

local processor = Session:route_by_name ("Gen"):nth_plugin (0)
assert (not processor:isnil (), "no plug-in on Gen")
local automatable = processor:to_automatable ()

-- The automation control of the parameter with this ID and name: a VST3's controls carry the parameter's
-- name, an LV2's parameters are properties ("property-" and the property's URI, which ends in ":" and the ID).
local function control_of (id, label)
  local names = {}
  for _, param in ipairs (automatable:all_automatable_params ():table ()) do
    local control = automatable:automation_control (param, false)
    if not control:isnil () then
      local control_name = control:name ()
      if control_name == label or control_name:sub (-#id - 1) == ":" .. id then return control end
      table.insert (names, control_name)
    end
  end
  error ("the plug-in has no parameter " .. label .. " among: " .. table.concat (names, ", "))
end

-- A lane's points in musical time, a tick apart: `before` up to the tick ahead of the change, `after` from it.
local function ticks_at (quarter)
  return math.floor (quarter * ticks_per_quarter + 0.5)
end

local lanes = {}
for change in string.gmatch (os.getenv ("AUTOMATION"), "[^;]+") do
  local id, label, quarter, before, after, low, high =
    string.match (change, "^([^,]+),([^,]+),([^,]+),([^,]+),([^,]+),([^,]+),([^,]+)$")
  assert (id, "a change is not id,name,quarter,before,after,low,high: " .. change)
  local control = control_of (id, label)
  local descriptor = control:desc ()
  local function scaled (raw)
    local fraction = (tonumber (raw) - tonumber (low)) / (tonumber (high) - tonumber (low))
    return descriptor.lower + fraction * (descriptor.upper - descriptor.lower)
  end
  local list = control:alist ()
  if not lanes[id] then
    list:clear_list ()
    lanes[id] = control
  end
  local at = ticks_at (tonumber (quarter))
  list:add (Temporal.timepos_t.from_ticks (at - 1), scaled (before), false, false)
  list:add (Temporal.timepos_t.from_ticks (at), scaled (after), false, false)
  print (string.format ("automation %s tick %d %g %g", control:name (), at, scaled (before), scaled (after)))
end
for _, control in pairs (lanes) do
  control:set_automation_state (ARDOUR.AutoState.Play)
end
Session:save_state ("", false, false, false, false, false)

-- As in ardour_session.lua: Lua lets go of Ardour's objects and the engine stops before the session closes.
processor = nil
automatable = nil
lanes = nil
collectgarbage ()
collectgarbage ()
AudioEngine:stop (false)
close_session ()
print ("automated")
