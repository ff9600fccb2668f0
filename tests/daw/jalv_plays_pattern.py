#!/usr/bin/env python3
"""jalv plays the LV2 with the pattern state on a private JACK server (dummy driver) while jack_transport
rolls the transport; jack_midi_dump captures the plug-in's MIDI output.

usage: jalv_plays_pattern.py LV2_BUNDLE PLUGIN_URI BPM PERIOD SECONDS [--timebase] [--damaged-count=COUNT]
With --timebase, jack_transport is the timebase master and jalv sends bar, beat, meter and tempo; without,
jalv sends only frame and speed. With --damaged-count, the saved state text claims COUNT bytes: jalv must
start and roll all the same, and the plug-in, left with its defaults and no pattern, plays nothing.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import note_checks  # noqa: E402
import pattern_state  # noqa: E402
from host_processes import HostFailure, Processes, wait_until  # noqa: E402

RATE = 48000
# jack_midi_dump -a: "<frame>: <data bytes in hex> <description>"
DUMP_LINE = re.compile(r"^\s*(\d+):((?: [0-9a-f]{2})+)\b")


def ports(env):
    result = subprocess.run(["jack_lsp"], capture_output=True, text=True, env=env, timeout=10)
    return result.stdout.split() if result.returncode == 0 else []


def note_ons(dump_log):
    events = []
    for line in dump_log.splitlines():
        match = DUMP_LINE.match(line)
        if match:
            data = [int(b, 16) for b in match.group(2).split()]
            if len(data) == 3 and data[0] & 0xF0 == 0x90 and data[2] > 0:
                events.append((int(match.group(1)), data[1]))
    return events


def start_server(processes, server, period):
    """A private JACK server on the dummy driver. Synchronous mode with a long client timeout: on a loaded
    machine the server waits for jalv instead of skipping its cycle, so no cycle of the plug-in's output is
    lost."""
    jackd = processes.start("jackd", ["jackd", "-n", server, "-r", "-S", "-t", "10000", "-d", "dummy",
                                      "-r", str(RATE), "-p", str(period)])
    wait_until(lambda: "system:playback_1" in ports(processes.env) or jackd.poll() is not None, 20,
               "the JACK server")
    if jackd.poll() is not None:
        raise HostFailure("jackd ended at start:\n" + processes.log_of("jackd"))


def console_command(plugin_name, state_dir, uri):
    return ["jalv", "-x", "-n", plugin_name, "-l", state_dir, uri]


def play(bundle, uri, bpm, period, seconds, timebase, write_state, workdir, commands=(), jalv_command=console_command,
         after_roll=None):
    """jalv loads the state write_state(directory) writes and plays it while the transport rolls; then it is
    given the commands on its standard input, and after_roll(env), when given, runs while jalv still does.
    jalv_command(plugin_name, state_dir, uri) is the jalv to run. The note-ons (frame, pitch) and what jalv
    printed."""
    # JACK names the sockets of clients by the client's name alone, whatever their server: the names of the
    # server and of its clients are unique to this run.
    unique = "%d-%s" % (os.getpid(), uuid.uuid4().hex[:8])
    server, plugin, dump_client = "tolvane-" + unique, "plugin-" + unique, "dump-" + unique
    lv2_path = os.path.join(workdir, "lv2")
    shutil.copytree(bundle, os.path.join(lv2_path, os.path.basename(bundle)))
    write_state(os.path.join(workdir, "state"))
    env = dict(os.environ, JACK_DEFAULT_SERVER=server, JACK_NO_AUDIO_RESERVATION="1", LV2_PATH=lv2_path,
               HOME=os.path.join(workdir, "home"))
    os.makedirs(env["HOME"], exist_ok=True)

    with Processes(workdir, env) as processes:
        start_server(processes, server, period)
        # Console jalv reads commands and quits at the end of its input; jalv.gtk3 reads none.
        jalv = processes.start("jalv", jalv_command(plugin, os.path.join(workdir, "state"), uri),
                               stdin=subprocess.PIPE if jalv_command is console_command else subprocess.DEVNULL)
        wait_until(lambda: plugin + ":out" in ports(env) or jalv.poll() is not None, 30, "jalv's MIDI output")
        if jalv.poll() is not None:
            raise HostFailure("jalv ended at start:\n" + processes.log_of("jalv"))

        dump = processes.start("dump", ["jack_midi_dump", "-a", dump_client], stop_signal=signal.SIGINT)
        wait_until(lambda: dump_client + ":input" in ports(env) or dump.poll() is not None, 20, "jack_midi_dump")
        if processes.run("connect", ["jack_connect", plugin + ":out", dump_client + ":input"], 20) != 0:
            raise HostFailure("jack_connect failed:\n" + processes.log_of("connect"))

        transport = processes.start("transport", ["jack_transport"], stdin=subprocess.PIPE)
        rolling = ["locate 0"] + (["master", "tempo %g" % bpm] if timebase else []) + ["play"]
        transport.stdin.write(("\n".join(rolling) + "\n").encode())
        transport.stdin.flush()
        time.sleep(seconds)
        transport.stdin.write(b"stop\n")
        transport.stdin.flush()
        time.sleep(0.5)
        if jalv.poll() is not None:
            raise HostFailure("jalv ended while rolling:\n" + processes.log_of("jalv"))
        if commands:
            jalv.stdin.write("".join(command + "\n" for command in commands).encode())
            jalv.stdin.flush()
        if after_roll is not None:
            after_roll(env)
    if "jackd" in processes.killed:
        release_server_slot(server, env, workdir)
    return note_ons(processes.output_of("dump")), processes.output_of("jalv")


def release_server_slot(server, env, workdir):
    """JACK keeps a few server slots per user and frees the slot of a killed server only when a server of the
    same name starts again: one is started and ended in order."""
    with Processes(workdir, env) as processes:
        processes.start("jackd-release", ["jackd", "-n", server, "-r", "-d", "dummy", "-r", str(RATE)])
        time.sleep(1)


def main(bundle, uri, bpm, period, seconds, timebase, damaged_count):
    step_frames = RATE * 60.0 / bpm / 4
    workdir = tempfile.mkdtemp(prefix="tolvane-jalv-")
    try:
        ons, _ = play(bundle, uri, bpm, period, seconds, timebase,
                      lambda directory: pattern_state.lv2_state_dir(directory, uri, damaged_count), workdir)
    except HostFailure as failure:
        sys.exit("jalv could not be run: %s (logs in %s)" % (failure, workdir))
    if damaged_count is not None:
        print("jalv with a state text claiming %s bytes: %d note-ons" % (damaged_count, len(ons)))
        if ons:
            sys.exit("the damaged state gave the plug-in a pattern\n(logs in %s)" % workdir)
        shutil.rmtree(workdir)
        return
    nominal = seconds * RATE / step_frames
    # jack_midi_dump stamps events with the server's frame clock, which skips ahead over an xrun on a loaded
    # machine while the transport does not: the order is checked, not the spacing.
    failures = note_checks.steady_playback_failures(ons, None, minimum_notes=max(2 * pattern_state.STEPS,
                                                                                   int(nominal / 2)))
    if len(ons) > nominal + 2 * RATE / step_frames:
        failures.append("%d note-ons, more than %d seconds of rolling can hold" % (len(ons), seconds + 2))
    print("jalv at %g BPM, %d frames: %s" % (bpm, period, note_checks.summary(ons)))
    if failures:
        sys.exit("\n".join(failures) + "\n(logs in %s)" % workdir)
    shutil.rmtree(workdir)


if __name__ == "__main__":
    damaged = [a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--damaged-count=")]
    arguments = [a for a in sys.argv[1:] if a != "--timebase" and not a.startswith("--damaged-count=")]
    if len(arguments) != 5 or len(damaged) > 1:
        sys.exit(__doc__)
    main(arguments[0], arguments[1], float(arguments[2]), int(arguments[3]), float(arguments[4]),
         "--timebase" in sys.argv, damaged[0] if damaged else None)
