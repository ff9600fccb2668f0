-- Driven by ardour_instance_memory.py through ardour7-lua, headless on the dummy backend at 48 kHz: a new
-- session gets COUNT MIDI tracks without the plug-in, then one holding it, then COUNT more holding it; the
-- process's resident memory is printed after each step ("memory <step> <resident kB>").
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Silence")
backend:set_sample_rate (48000)
backend:set_buffer_size (512)
assert (AudioEngine:start (false) == 0, "the dummy backend did not start")
assert (create_session (os.getenv ("SESSION_DIR"), "memory", 48000), "no session")

local function resident_kb ()
  for line in io.lines ("/proc/self/status") do
    local kb = string.match (line, "^VmRSS:%s+(%d+)")
    if kb then return tonumber (kb) end
  end
end

local function report (label)
  collectgarbage ()
  sleep (2)
  print ("memory", label, resident_kb ())
end

local kind = os.getenv ("PLUGIN_TYPE") == "vst3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
local plugin = ARDOUR.LuaAPI.new_plugin_info (os.getenv ("PLUGIN_ID"), kind)
assert (not plugin:isnil (), "Ardour does not list the plug-in")
local one_midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
local function add_tracks (count, with_plugin)
  local tracks = Session:new_midi_track (one_midi, one_midi, false, with_plugin and plugin or ARDOUR.PluginInfo (),
                                         nil, nil, count, "T", ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, true, false)
  assert (tracks:size () == count, "tracks not created")
end

local count = tonumber (os.getenv ("COUNT"))
report ("empty")
-- The tracks' own cost, to be taken from the cost of the tracks with the plug-in.
add_tracks (count, false)
report ("tracks")
add_tracks (1, true)
report ("first")
add_tracks (count, true)
report ("more")

collectgarbage ()
collectgarbage ()
AudioEngine:stop (false)
close_session ()
print ("measured")
