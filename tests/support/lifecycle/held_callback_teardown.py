#!/usr/bin/env python3
"""A plug-in instance must not be destroyed while one of its timer callbacks runs on the plug-in's message
thread; the same check serves every format, each with a small host of its own.

    held_callback_teardown.py GDB PLUGIN_LIBRARY (apvts|processor) HOLD_SECONDS HOST [HOST_ARGUMENT...]

HOST plays one instance, stops its audio thread, calls lifecycle_host_teardown_cue() and then destroys the
instance on the thread that called the cue. PLUGIN_LIBRARY is the plug-in's shared object inside the bundle:
breakpoints go into its code alone, since a host built with JUCE has JUCE's functions too.

How the race is forced, without waiting for timing to line up: gdb runs the host in non-stop mode, so a
breakpoint stops only the thread that hits it.
1. The host stops at its teardown cue, just before it destroys the instance.
2. Only then a breakpoint at the entry of the chosen timer callback (the parameter state's or the processor's
   own) stops the message thread inside that callback. The callback's object (`this`, in rdi at the entry)
   and that object's first word (its vtable pointer) are read.
3. The host is let go into the plug-in's teardown while the message thread stays stopped. From here there are
   two ways on, and which one is taken does not depend on timing:
   - the object's first word changes (gdb reads it every 50 ms): the instance destroyed the object under the
     running callback, as JUCE's own LV2 client does. The test fails; the message thread is then let go to
     show what the callback does in freed memory (MALLOC_PERTURB_ fills it);
   - the host enters the plug-in's juce::MessageManagerLock: the teardown waits for the message thread, which
     stays stopped, so the host cannot pass that point. The callback is held HOLD_SECONDS longer and the
     object must still be intact; then the message thread is let go.
4. A teardown may wait for the message thread more than once, and only one of those waits may be the one that
   destroys the object (JUCE's VST3 wrapper takes the lock in disconnect() and for each of the component's
   references). So the host is stopped again as soon as it lets the thread go; while the object is intact, a
   new callback is held there and the host runs on as in step 3. The whole teardown thus runs with a callback
   held, but for the spans in which the host holds the message thread. Once the object has changed when the
   host lets the thread go, it was destroyed inside that wait, after its callback had ended; the host must
   then finish: no thread faults, exit status 0. A host that reaches exit() with the object intact fails too.
"""

import os
import sys
import time

from gdb_mi import Gdb

# (a word gdb searches for, the whole function name)
HOLD_POINTS = {
    "apvts": [("timerCallback", r"juce::AudioProcessorValueTreeState::timerCallback\(\)")],
    # The message thread enters through the Timer base's thunk; the body may be reached either way.
    "processor": [("timerCallback", r"(non-virtual thunk to )?TolvaneAudioProcessor::timerCallback\(\)")],
}
WAITS_FOR_MESSAGE_THREAD = ("MessageManagerLock", r"juce::MessageManagerLock::MessageManagerLock\(.*\)")
# Where a MessageManagerLock lets the thread go (its destructor calls this).
RELEASES_MESSAGE_THREAD = ("Lock::exit", r"juce::MessageManager::Lock::exit\(\) const")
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
        gdb.resume(stop.thread)
    raise RuntimeError("no %s within %d s" % (what, STEP_TIMEOUT))


def let_go_and_report(gdb, thread):
    gdb.resume(thread)
    stop = gdb.next_stop(10.0)
    print("after the message thread was let go: %s" % (stop.record if stop else "no stop within 10 s"))


def breakpoints_in(gdb, library, word, pattern):
    addresses = gdb.functions_in(library, word, pattern)
    if not addresses:
        raise RuntimeError("no %s in %s" % (pattern, library))
    return [gdb.insert_breakpoint("*0x%x" % address) for address in addresses]


class HeldTeardown:
    def __init__(self, gdb, library, callback, hold_seconds):
        self.gdb = gdb
        self.library = library
        self.callback = callback
        self.hold_seconds = hold_seconds
        cue = gdb.insert_breakpoint("lifecycle_host_teardown_cue")
        gdb.command("-exec-run")
        self.host = expect_stop(gdb, "the host at its teardown cue", lambda s: s.breakpoint == cue).thread
        self.waits = breakpoints_in(gdb, library, *WAITS_FOR_MESSAGE_THREAD)
        self.releases = breakpoints_in(gdb, library, *RELEASES_MESSAGE_THREAD)
        self.host_ends = gdb.insert_breakpoint("exit")
        self.message_thread = self.target = self.word = None
        self.waited = 0

    def hold_callback(self):
        """Stops the message thread at the entry of the next callback; the breakpoints go at once, so that
        the thread stops once per callback."""
        holds = [number for word, pattern in HOLD_POINTS[self.callback]
                 for number in breakpoints_in(self.gdb, self.library, word, pattern)]
        held = expect_stop(self.gdb, "the %s timer callback" % self.callback, lambda s: s.breakpoint in holds)
        for number in holds:
            self.gdb.delete_breakpoint(number)
        self.message_thread = held.thread
        self.target = self.gdb.value(self.message_thread, "$rdi")
        self.word = self.gdb.value(self.message_thread, "*(unsigned long *) $rdi")

    def intact(self, stopped_thread):
        return self.gdb.value(stopped_thread, "*(unsigned long *) %d" % self.target) == self.word

    def run(self):
        """Runs the host's whole teardown with a callback held, but for the spans in which the host holds
        the message thread, until the object is gone."""
        self.hold_callback()
        print("thread %s (%s) held in the %s timer callback, object 0x%x, first word 0x%x; the host destroys"
              " the instance on thread %s (%s)"
              % (self.message_thread, self.gdb.thread_name(self.message_thread), self.callback, self.target,
                 self.word, self.host, self.gdb.thread_name(self.host)), flush=True)
        while True:
            failure = self.host_into_wait() or self.hold_through_wait() or self.host_past_wait()
            if failure is not None:
                return fail(failure)
            if not self.intact(self.host):
                print("the object was destroyed inside that wait, after its callback had ended", flush=True)
                return self.finish()
            self.hold_callback()

    def host_into_wait(self):
        """Lets the host run on while the callback is held, until it waits for the message thread."""
        self.gdb.resume(self.host)
        deadline = time.monotonic() + STEP_TIMEOUT
        while True:
            stop = self.gdb.next_stop(0.05)
            if stop is not None and (stop.is_fault or stop.process_ended):
                return "while the callback was held: " + stop.record
            if not self.intact(self.message_thread):
                let_go_and_report(self.gdb, self.message_thread)
                return "the instance destroyed the object while its timer callback was running"
            if stop is not None and stop.thread == self.host and stop.breakpoint in self.waits:
                return None
            if stop is not None and stop.thread == self.host and stop.breakpoint == self.host_ends:
                return "the host ended without destroying the object"
            if stop is not None:
                self.gdb.resume(stop.thread)  # a lock of another thread, or a lock let go once more
            if time.monotonic() > deadline:
                return "the teardown neither destroyed the object nor waited for the message thread"

    def hold_through_wait(self):
        self.waited += 1
        print("the teardown waits for the message thread, in %s; the callback stays held %.1f s"
              % (" < ".join(self.gdb.callers(self.host, 4)), self.hold_seconds), flush=True)
        self.gdb.resume(self.host)
        stop = self.gdb.next_stop(self.hold_seconds)
        if stop is not None:
            return "while the callback was held: " + stop.record
        if not self.intact(self.message_thread):
            return "the object changed while its callback was held"
        self.gdb.resume(self.message_thread)
        return None

    def host_past_wait(self):
        """After the callback was let go, the host gets the message thread; it is stopped again once it has
        let the thread go."""
        deadline = time.monotonic() + STEP_TIMEOUT
        releasing = False
        while time.monotonic() < deadline:
            stop = self.gdb.next_stop(deadline - time.monotonic())
            if stop is None:
                break
            if stop.is_fault or stop.process_ended:
                return "while the host held the message thread: " + stop.record
            if stop.thread == self.host and stop.breakpoint in self.releases and not releasing:
                self.gdb.command("-exec-finish --thread " + self.host)
                releasing = True
            elif stop.thread == self.host and releasing and not stop.breakpoint:
                return None  # back from the release (gdb gives no reason for that stop)
            else:
                self.gdb.resume(stop.thread)
        return "the host did not let the message thread go within %d s (deadlock?)" % STEP_TIMEOUT

    def finish(self):
        for number in self.waits + self.releases + [self.host_ends]:
            self.gdb.delete_breakpoint(number)
        self.gdb.resume(self.host)
        stop = self.gdb.next_stop(STEP_TIMEOUT)
        if stop is None:
            return fail("the host did not finish within %d s (deadlock?)" % STEP_TIMEOUT)
        if stop.reason != "exited-normally":
            return fail("the host ended so: " + stop.record)
        print("the object stayed intact through %d wait(s) of the teardown for the message thread, with a"
              " callback held whenever the host did not hold the thread; the host exited normally"
              % self.waited, flush=True)
        return 0


def main():
    gdb_path, library, callback, hold_seconds = sys.argv[1:5]
    env = dict(os.environ, MALLOC_PERTURB_="85", DEBUGINFOD_URLS="")
    gdb = Gdb(gdb_path, sys.argv[5:], env)
    try:
        return HeldTeardown(gdb, os.path.realpath(library), callback, float(hold_seconds)).run()
    except RuntimeError as error:
        return fail(str(error))
    finally:
        gdb.close()


if __name__ == "__main__":
    sys.exit(main())
