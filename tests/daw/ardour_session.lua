-- Driven by ardour_plays_pattern.py through ardour7-lua, headless on the dummy backend at 48 kHz.
-- ACTION=create: a session with TEMPO_MAP (and METER) and MIDI track "Gen" holding the plug-in, whose MIDI
-- output feeds track "Rec".
-- ACTION=record: reload it, write every step's exact sample from the tempo map to STEP_TIMES, then record
-- Gen's output on Rec from the start to ROLL_QUARTERS, or, when the session has a loop range, for LOOP_WRAPS
-- wraps of the loop (after a locate to LOCATE_TO while looping, when set); save. With LOCATE="at:to"
-- (quarters) the transport first rolls from the start to `at` unrecorded, stops, locates to `to` and records
-- from there to `to` + ROLL_QUARTERS.
-- METER_CHANGES: "quarter:divisions:note_value" sections after the first meter, each at a bar's start.
local action = os.getenv ("ACTION")
local dir = os.getenv ("SESSION_DIR")
local name = os.getenv ("SESSION_NAME")
local period = tonumber (os.getenv ("PERIOD"))
local ticks_per_quarter = 1920
local steps_per_quarter = 4

dofile ((debug.getinfo (1, "S").source:match ("^@(.*/)") or "./") .. "ardour_engine.lua")
start_engine (period)

-- TEMPO_MAP: sections "quarter:start_bpm:end_bpm:note_type".
local function write_tempo_map ()
  local sections = {}
  local section = "(%d+):([%d.]+):([%d.]+):(%d+)"
  for quarter, first, last, note_type in string.gmatch (os.getenv ("TEMPO_MAP"), section) do
    table.insert (sections, { tonumber (quarter), tonumber (first), tonumber (last), tonumber (note_type) })
  end
  assert (#sections > 0, "no tempo in TEMPO_MAP")
  local map = Temporal.TempoMap.fetch_writable ()
  -- A ramp's curve is computed only once the section after it exists.
  for i = #sections, 1, -1 do
    local quarter, first, last, note_type = table.unpack (sections[i])
    map:set_tempo (Temporal.Tempo (first, last, note_type),
                   Temporal.timepos_t.from_ticks (quarter * ticks_per_quarter))
  end
  local divisions, note_value = string.match (os.getenv ("METER") or "", "(%d+)/(%d+)")
  if divisions then
    map:set_meter (Temporal.Meter (tonumber (divisions), tonumber (note_value)), Temporal.timepos_t (0))
  end
  for quarter, changed_divisions, changed_note_value in string.gmatch (os.getenv ("METER_CHANGES") or "",
                                                                        "(%d+):(%d+):(%d+)") do
    map:set_meter (Temporal.Meter (tonumber (changed_divisions), tonumber (changed_note_value)),
                   Temporal.timepos_t.from_ticks (tonumber (quarter) * ticks_per_quarter))
  end
  Temporal.TempoMap.update (map)
end

local function beats (ticks)
  return Temporal.Beats (ticks // ticks_per_quarter, ticks % ticks_per_quarter)
end

local function write_step_times (path, last_quarter, loop)
  local map = Temporal.TempoMap.read ()
  local file = assert (io.open (path, "w"))
  if loop then
    file:write (string.format ("loop %d %d\n", loop:start ():samples (), loop:_end ():samples ()))
  end
  for step = 0, math.ceil (last_quarter * steps_per_quarter) + steps_per_quarter do
    file:write (string.format ("step %d %d\n", step,
                               map:sample_at_beats (beats (step * ticks_per_quarter // steps_per_quarter))))
  end
  file:close ()
end

-- Rolls until the transport has wrapped `wraps` times and is a quarter into the next pass.
local function roll_loop (loop, wraps)
  local map = Temporal.TempoMap.read ()
  local start = loop:start ():samples ()
  local into_pass = map:sample_at_beats (beats (loop:start ():ticks () + ticks_per_quarter)) - start
  Session:request_play_loop (true, true)
  local previous, wrapped = Session:transport_sample (), 0
  return wait_until (function ()
    local now = Session:transport_sample ()
    if now < previous then wrapped = wrapped + 1 end
    previous = now
    return wrapped >= wraps and now >= start + into_pass
  end, 90)
end

-- Ardour's loop recording sometimes lists a pass's region twice: passes are told apart by where they lie.
local function passes_in (playlist)
  local seen, count = {}, 0
  for region in playlist:region_list ():iter () do
    local place = region:start ():str () .. " " .. region:length ():str ()
    if not seen[place] then
      seen[place] = true
      count = count + 1
    end
  end
  return count
end

-- LOCATE_TO: while looping, once the transport is a quarter into the loop, locate to this quarter and roll on
-- from there for `wraps` wraps of the loop, as a user clicking near the loop end does.
local function roll_loop_after_locate (loop, wraps, quarter)
  local map = Temporal.TempoMap.read ()
  local into_pass = map:sample_at_beats (beats (loop:start ():ticks () + ticks_per_quarter))
  local target = map:sample_at_beats (beats (math.floor (quarter * ticks_per_quarter + 0.5)))
  Session:request_play_loop (true, true)
  if not wait_until (function () return Session:transport_sample () >= into_pass end, 30) then return false end
  Session:request_locate (target, false, ARDOUR.LocateTransportDisposition.MustRoll,
                          ARDOUR.TransportRequestSource.TRS_UI)
  if not wait_until (function () return Session:transport_sample () >= target end, 30) then return false end
  local previous, wrapped = Session:transport_sample (), 0
  return wait_until (function ()
    local now = Session:transport_sample ()
    if now < previous then wrapped = wrapped + 1 end
    previous = now
    return wrapped >= wraps and now >= into_pass
  end, 90)
end

local function roll_to (quarter)
  local target = Temporal.TempoMap.read ():sample_at_beats (beats (quarter * ticks_per_quarter))
  Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
  return wait_until (function () return Session:transport_sample () >= target end, 90)
end

local function locate_to (sample)
  Session:request_locate (sample, false, ARDOUR.LocateTransportDisposition.MustStop,
                          ARDOUR.TransportRequestSource.TRS_UI)
  assert (wait_until (function () return Session:transport_sample () == sample end, 20), "the transport did not locate")
end

local function stop ()
  Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
  assert (wait_until (function () return not Session:transport_rolling () end, 20), "the transport did not stop")
end

local function create ()
  assert (create_session (dir, name, 48000), "no session")
  write_tempo_map ()
  local kind = os.getenv ("PLUGIN_TYPE") == "vst3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
  local plugin = ARDOUR.LuaAPI.new_plugin_info (os.getenv ("PLUGIN_ID"), kind)
  assert (not plugin:isnil (), "Ardour does not list the plug-in")
  local one_midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
  local function midi_track (track_name, instrument)
    return Session:new_midi_track (one_midi, one_midi, false, instrument, nil, nil, 1, track_name,
                                   ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false):front ()
  end
  local gen = midi_track ("Gen", plugin)
  local rec = midi_track ("Rec", ARDOUR.PluginInfo ())
  assert (not gen:nth_plugin (0):isnil (), "the plug-in was not inserted")
  rec:input ():disconnect_all (nil)
  gen:output ():midi (0):disconnect_all ()
  assert (gen:output ():midi (0):connect (rec:input ():midi (0):name ()) == 0, "Gen's MIDI output not connected")
  Session:save_state ("", false, false, false, false, false)
end

local function record ()
  assert (load_session (dir, name), "the session did not load")
  local loop = Session:locations ():auto_loop_location ()
  local roll_quarters = tonumber (os.getenv ("ROLL_QUARTERS"))
  local locate_at, locate_target = string.match (os.getenv ("LOCATE") or "", "(%d+):(%d+)")
  local first_quarter = locate_target and tonumber (locate_target) or 0
  local last_quarter = loop and loop:_end ():ticks () / ticks_per_quarter or first_quarter + roll_quarters
  write_step_times (os.getenv ("STEP_TIMES"), math.max (last_quarter, tonumber (locate_at) or 0), loop)
  local rec = Session:route_by_name ("Rec"):to_track ()
  rec:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
  locate_to (0)
  if locate_at then
    assert (roll_to (tonumber (locate_at)), "the transport stalled at " .. Session:transport_sample ())
    stop ()
    local map = Temporal.TempoMap.read ()
    locate_to (map:sample_at_beats (beats (first_quarter * ticks_per_quarter)))
  end
  Session:maybe_enable_record (false)
  local rolled
  local locate_in_loop = tonumber (os.getenv ("LOCATE_TO") or "")
  if loop and locate_in_loop then
    rolled = roll_loop_after_locate (loop, tonumber (os.getenv ("LOOP_WRAPS")), locate_in_loop)
  elseif loop then
    rolled = roll_loop (loop, tonumber (os.getenv ("LOOP_WRAPS")))
  else
    rolled = roll_to (last_quarter)
  end
  assert (rolled, "the transport stalled at " .. Session:transport_sample ())
  stop ()
  -- The take's regions appear as the butler finishes writing it, one for each pass of a loop; a take without
  -- events has none. The session is saved only once the butler is through: Ardour 7.3 does not guard a save
  -- against the take it is still writing.
  local passes = loop and tonumber (os.getenv ("LOOP_WRAPS")) + 1 or 1
  wait_until (function () return passes_in (rec:playlist ()) >= passes end, 30)
  print ("rolled to", Session:transport_sample ())
  Session:disable_record (false, false)
  Session:save_state ("", false, false, false, false, false)
end

if action == "create" then
  create ()
  close ()
  print ("created")
else
  record ()
  close ()
  print ("recorded")
end
