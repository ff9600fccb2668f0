#pragma once

// Called by a lifecycle host just before it destroys its plug-in instance: held_callback_teardown.py stops
// the host here. Out of line, so that the call and the symbol stay.
extern "C" __attribute__((noinline)) inline void lifecycle_host_teardown_cue()
{
    asm volatile("");
}
