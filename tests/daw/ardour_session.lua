-- Driven by ardour_plays_pattern.py through ardour7-lua, headless on the dummy backend at 48 kHz.
-- ACTION=create: a session with MIDI track "Gen" holding the plug-in, whose MIDI output feeds track "Rec".
-- ACTION=record: reload it, record Gen's output on Rec for ROLL_SECONDS from the start, save.
local action = os.getenv ("ACTION")
local dir = os.getenv ("SESSION_DIR")
local name = os.getenv ("SESSION_NAME")
local period = tonumber (os.getenv ("PERIOD"))

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Silence")
backend:set_sample_rate (48000)
backend:set_buffer_size (period)
assert (AudioEngine:start (false) == 0, "the dummy backend did not start")
print ("engine", backend:sample_rate (), backend:buffer_size ())

if action == "create" then
  assert (create_session (dir, name, 48000), "no session")
  local bpm = tonumber (os.getenv ("BPM"))
  local map = Temporal.TempoMap.fetch_writable ()
  map:set_tempo (Temporal.Tempo (bpm, bpm, 4), Temporal.timepos_t (0))
  Temporal.TempoMap.update (map)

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
  close_session ()
  print ("created")
else
  assert (load_session (dir, name), "the session did not load")
  local rec = Session:route_by_name ("Rec"):to_track ()
  rec:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
  Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
  sleep (1)
  Session:maybe_enable_record (false)
  Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
  sleep (tonumber (os.getenv ("ROLL_SECONDS")))
  Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
  sleep (1)
  print ("rolled to", Session:transport_sample ())
  Session:disable_record (false, false)
  Session:save_state ("", false, false, false, false, false)
  close_session ()
  print ("recorded")
end
