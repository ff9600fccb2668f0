"""Ardour 7.3 headless crashes now and then in its own threads while a session winds down. Each race below was
traced from cores to Ardour's code alone, with the plug-in's threads idle; the test scripts avoid what they
can, and a case whose host step still dies in one of them runs once more. Any other crash, and any crash with
the plug-in's code on the crashing thread, fails the case."""
import glob
import os
import subprocess

LUASESSION = "/usr/lib/ardour7/luasession"

KNOWN_RACES = [
    ("ARDOUR::DummyMidiPort::get_buffer", "the dummy backend ran a cycle while the session was destroyed"),
    ("ARDOUR::Session::auto_connect_thread_run", "the session updated its latencies while the engine stopped"),
    ("ARDOUR::Butler::thread_work", "the butler was still writing the take while the session was saved"),
    ("ARDOUR::Session::save_state", "the session was saved while the butler was still writing the take"),
]


def crashing_thread(workdir):
    """The frames of the thread that crashed, from the core the host left in its working folder."""
    cores = glob.glob(os.path.join(workdir, "core*"))
    if not cores:
        return None
    result = subprocess.run(["gdb", "-q", "-batch", "-ex", "bt", LUASESSION, cores[0]], capture_output=True,
                            text=True, timeout=120)
    return [line for line in result.stdout.splitlines() if line.startswith("#")]


def known_race(workdir):
    """What the host's crash was, when it is one of Ardour's own races; else None."""
    frames = crashing_thread(workdir)
    if not frames or any("Tolvane" in frame for frame in frames):
        return None
    for function, what in KNOWN_RACES:
        if any(function in frame for frame in frames):
            return what
    return None
