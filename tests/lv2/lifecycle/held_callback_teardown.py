#!/usr/bin/env python3
"""The LV2 instance must not be destroyed while one of its timer callbacks runs on the message thread.

    held_callback_teardown.py GDB HOST BUNDLE URI (apvts|processor) HOLD_SECONDS

How the race is forced, without waiting for timing to line up: gdb runs our host (lifecycle_host, teardown
mode) in non-stop mode, so a breakpoint stops only the thread that hits it.
1. The host plays the instance (its audio thread has ended) and stops at lifecycle_host_teardown_cue(), just
   before it destroys the instance.
2. Only then a breakpoint at the entry of the chosen timer callback (the parameter state's or the processor's
   own) stops the message thread inside that callback. The callback's object (`this`, in rdi at the entry)
   and that object's first word (its vtable pointer) are read.
3. The host is let go into the plug-in's cleanup while the message thread stays stopped. From here there are
   two ways on, and which one is taken does not depend on timing:
   - the object's first word changes (gdb reads it every 50 ms): the instance destroyed the object under the
     running callback, as JUCE's own LV2 client does. The test fails; the message thread is then let go to
     show what the callback does in freed memory (MALLOC_PERTURB_ fills it);
   - the host enters a juce::MessageManagerLock: cleanup waits for the message thread, which stays stopped,
     so the host cannot pass that point. The callback is held HOLD_SECONDS longer, the object must still
     be intact, then the message thread is let go and the host must finish: no thread faults, exit status 0.
"""

import os
import sys
import time

from gdb_mi import Gdb

HOLD_POINTS = {
    "apvts": ["*'juce::AudioProcessorValueTreeState::timerCallback()'"],
    # The message thread enters through the Timer base's thunk; the body may be reached either way.
    "processor": ["*'TolvaneAudioProcessor::timerCallback()'",
                  "*'non-virtual thunk to TolvaneAudioProcessor::timerCallback()'"],
}
WAITS_FOR_MESSAGE_THREAD = "juce::MessageManagerLock::MessageManagerLock"
STEP_TIMEOUT = 60.0


def fail(message):
    print("FAIL: " + message, flush=True)
    return 1


def expect_stop(gdb, what, accept):
    """Waits for a stop that accept() takes; any fault or end of the host on the way is an error."""
    deadline = time.monotonic() + STEP_TIMEOUT
    while time.monotonic() < deadline:
        stop = gdb.next_stop(deadline - time.monotonic())
        if stop is None:
            break
        if accept(stop):
            return stop
        if stop.is_fault or stop.process_ended:
            raise RuntimeError("while waiting for %s: %s" % (what, stop.record))
    raise RuntimeError("no %s within %d s" % (what, STEP_TIMEOUT))


def let_go_and_report(gdb, thread):
    gdb.resume(thread)
    stop = gdb.next_stop(10.0)
    print("after the message thread was let go: %s" % (stop.record if stop else "no stop within 10 s"))


def held_teardown(gdb, callback, hold_seconds):
    cue = gdb.insert_breakpoint("lifecycle_host_teardown_cue")
    gdb.command("-exec-run")
    host = expect_stop(gdb, "the host at its teardown cue", lambda s: s.breakpoint == cue).thread

    holds = [gdb.insert_breakpoint(point) for point in HOLD_POINTS[callback]]
    held = expect_stop(gdb, "the %s timer callback" % callback, lambda s: s.breakpoint in holds)
    message_thread = held.thread
    for number in holds:
        gdb.delete_breakpoint(number)
    target = gdb.value(message_thread, "$rdi")
    word = gdb.value(message_thread, "*(unsigned long *) $rdi")
    intact = lambda: gdb.value(message_thread, "*(unsigned long *) %d" % target) == word
    print("message thread %s held in the %s timer callback, object 0x%x, first word 0x%x"
          % (message_thread, callback, target, word), flush=True)

    waits = gdb.insert_breakpoint(WAITS_FOR_MESSAGE_THREAD)
    gdb.resume(host)
    deadline = time.monotonic() + STEP_TIMEOUT
    while True:
        stop = gdb.next_stop(0.05)
        if stop is not None and stop.breakpoint == waits and stop.thread == host:
            break
        if stop is not None and (stop.is_fault or stop.process_ended):
            return fail("during cleanup: " + stop.record)
        if stop is not None:
            gdb.resume(stop.thread)  # another thread entering a MessageManagerLock
        if not intact():
            print("FAIL: the instance destroyed the object while its timer callback was running", flush=True)
            let_go_and_report(gdb, message_thread)
            return 1
        if time.monotonic() > deadline:
            return fail("cleanup neither destroyed the object nor waited for the message thread")

    print("cleanup waits for the message thread; the callback stays held %.1f s" % hold_seconds, flush=True)
    gdb.delete_breakpoint(waits)
    gdb.resume(host)
    stop = gdb.next_stop(hold_seconds)
    if stop is not None:
        return fail("while the callback was held: " + stop.record)
    if not intact():
        return fail("the object changed while its callback was held")

    gdb.resume(message_thread)
    stop = gdb.next_stop(STEP_TIMEOUT)
    if stop is None:
        return fail("the host did not finish within %d s of the callback's end (deadlock?)" % STEP_TIMEOUT)
    if stop.reason != "exited-normally":
        return fail("the host ended so: " + stop.record)
    print("the object stayed intact; the host destroyed the instance after the callback and exited normally")
    return 0


def main():
    gdb_path, host, bundle, uri, callback, hold_seconds = sys.argv[1:7]
    env = dict(os.environ, MALLOC_PERTURB_="85", DEBUGINFOD_URLS="")
    gdb = Gdb(gdb_path, [host, bundle, uri, "teardown"], env)
    try:
        return held_teardown(gdb, callback, float(hold_seconds))
    except RuntimeError as error:
        return fail(str(error))
    finally:
        gdb.close()


if __name__ == "__main__":
    sys.exit(main())
