-- What every Ardour script here shares (loaded with dofile): the dummy backend at 48 kHz, waiting on Ardour,
-- and closing the session.

function start_engine (period)
  local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
  backend:set_device_name ("Silence")
  backend:set_sample_rate (48000)
  backend:set_buffer_size (period)
  assert (AudioEngine:start (false) == 0, "the dummy backend did not start")
  print ("engine", backend:sample_rate (), backend:buffer_size ())
end

function wait_until (condition, seconds)
  local deadline = os.time () + seconds
  while not condition () do
    if os.time () > deadline then return false end
    sleep (0.02)
  end
  return true
end

-- Lua frees the Ardour objects it still holds (tracks, the lists they came in) when it collects them: before
-- the session closes, not at exit after it, when their destructors would touch freed engine state. The engine
-- stops first: Ardour 7.3's dummy backend can still run a cycle through the routes while the session is being
-- destroyed, and crash in it. Callers drop their own references to Ardour's objects first.
function close ()
  collectgarbage ()
  collectgarbage ()
  AudioEngine:stop (false)
  close_session ()
end
