#!/usr/bin/env python3
"""Ardour 7, headless on the dummy backend, plays the plug-in with the pattern state: the plug-in sits on MIDI
track "Gen", whose MIDI output is recorded on track "Rec". Every pass of the recording must play each step's
note once, within 2 ms of the step's exact time in Ardour's tempo map, nothing from beyond a loop's end, and
no note may hang.

usage: ardour_plays_pattern.py lv2|vst3 BUNDLE LV2_URI PERIOD --tempo QUARTER:BPM[-END_BPM][/NOTE_TYPE] ...
                               [--meter 6/8] (--quarters N | --loop START:END --wraps N [--locate-to QUARTER])
A tempo section with an end tempo ramps to it by the next section; a tempo counts quarter notes unless it
names another note type. Loop points are in quarter notes. With --locate-to, the transport locates there while
looping, once it is a quarter into the loop, and the wraps are counted from there.
"""
import argparse
import glob
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ardour_crashes  # noqa: E402
import ardour_recording  # noqa: E402
import ardour_session_file  # noqa: E402
import note_checks  # noqa: E402
from host_processes import HostFailure, Processes  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_session.lua")
SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"
SESSION = "pattern"
RATE = 48000


def install(kind, bundle, home):
    folder = os.path.join(home, "." + kind)
    shutil.copytree(bundle, os.path.join(folder, os.path.basename(bundle)))
    return os.path.join(folder, os.path.basename(bundle))


def scan_vst3(processes, installed, home):
    """Ardour lists a VST3 only from the scanner's cache, and trusts it only when the module is older than the
    cache in whole seconds: the copy is dated back first."""
    past = time.time() - 60
    for root, _, files in os.walk(installed):
        for path in [root] + [os.path.join(root, f) for f in files]:
            os.utime(path, (past, past))
    status = processes.run("scan", [SCANNER, "-f", installed], 60)
    caches = glob.glob(os.path.join(home, ".cache", "ardour7", "vst", "*.v3i"))
    uid = re.search(r'<VST3Info uid="([0-9A-F]{32})"', open(caches[0]).read()) if caches else None
    if status != 0 or not uid:
        raise HostFailure("ardour-vst3-scanner failed (exit status %d) or wrote no cache:\n%s"
                          % (status, processes.log_of("scan")))
    return uid.group(1)


def read_step_times(path):
    """The Lua script's "step <index> <sample>" and "loop <start sample> <end sample>" lines."""
    steps, loop = {}, None
    for line in open(path):
        fields = line.split()
        if fields[0] == "step":
            steps[int(fields[1])] = int(fields[2])
        elif fields[0] == "loop":
            loop = (int(fields[1]), int(fields[2]))
    return steps, loop


def tempo_map(sections):
    """"QUARTER:BPM[-END_BPM][/NOTE_TYPE]" as the Lua script's "quarter:start:end:note_type" sections."""
    converted = []
    for section in sections:
        quarter, tempo = section.split(":")
        tempo, _, note_type = tempo.partition("/")
        first, _, last = tempo.partition("-")
        converted.append("%s:%s:%s:%s" % (quarter, first, last or first, note_type or "4"))
    return " ".join(converted)


def record(options, workdir):
    home = os.path.join(workdir, "home")
    env = dict(os.environ, HOME=home, LD_LIBRARY_PATH="/usr/lib/ardour7", SESSION_DIR=os.path.join(workdir, SESSION),
               SESSION_NAME=SESSION, PERIOD=str(options.period), PLUGIN_TYPE=options.kind,
               TEMPO_MAP=tempo_map(options.tempo), METER=options.meter or "",
               STEP_TIMES=os.path.join(workdir, "step_times.txt"), ROLL_QUARTERS=str(options.quarters or 0),
               LOOP_WRAPS=str(options.wraps))
    if options.locate_to is not None:
        env["LOCATE_TO"] = str(options.locate_to)
    session_path = os.path.join(workdir, SESSION, SESSION + ".ardour")
    with Processes(workdir, env) as processes:
        installed = install(options.kind, options.bundle, home)
        env["PLUGIN_ID"] = scan_vst3(processes, installed, home) if options.kind == "vst3" else options.uri
        processes.env = dict(env, ACTION="create")
        processes.run_step("create", ["ardour7-lua", SCRIPT], 120, "created")
        if options.kind == "vst3":
            ardour_session_file.write_vst3_state(session_path, env["PLUGIN_ID"])
        else:
            ardour_session_file.write_lv2_state(session_path, options.uri)
        if options.loop:
            ardour_session_file.write_loop(session_path, *options.loop)
        processes.env = dict(env, ACTION="record")
        processes.run_step("record", ["ardour7-lua", SCRIPT], 150, "recorded")
    step_samples, loop_samples = read_step_times(env["STEP_TIMES"])
    if options.loop:
        wanted = tuple(step_samples[q * note_checks.STEPS_PER_QUARTER] for q in options.loop)
        if loop_samples != wanted:
            raise HostFailure("Ardour loops over samples %s, not %s" % (loop_samples, wanted))
    events, regions = ardour_recording.recorded_events(session_path, "Rec")
    return events, regions, step_samples


# Passes of a loop take that Ardour 7.3 lists with nothing in them when the transport locates while recording:
# the one the locate cut short and the one from the locate to the wrap.
PASSES_EMPTIED_BY_A_LOCATE = 2


def passes_after_the_locate(events, regions):
    """The take's passes from the first wrap after the locate on, which are judged; Ardour keeps nothing of the
    earlier ones (it files what was played before that wrap at the wrap). The note-offs Ardour adds at the stop
    for notes still held it files at the file's end, which then lies beyond the last pass: they end the pass."""
    dropped = PASSES_EMPTIED_BY_A_LOCATE
    if any(event.take_pass < dropped for event in events):
        raise HostFailure("Ardour kept events in the passes before the locate's wrap: judge those passes too")
    last = regions[-1]
    end = last.source_start + last.length
    judged = []
    for event in events:
        event = event._replace(take_pass=event.take_pass - dropped)
        if not event.is_on and event.source_quarter > end:
            event = event._replace(source_quarter=end, quarter=last.position + last.length)
        judged.append(event)
    return judged, regions[dropped:]


def describe(options):
    tempo = ", ".join("%s BPM from quarter %s" % tuple(reversed(s.split(":"))) for s in options.tempo)
    meter = " in %s" % options.meter if options.meter else ""
    span = ("a loop over quarters %d to %d" % tuple(options.loop)) if options.loop else "%d quarters" % options.quarters
    if options.locate_to is not None:
        span += " located to quarter %g" % options.locate_to
    return "Ardour, %s, %s%s, %s, %d frames" % (options.kind, tempo, meter, span, options.period)


def main(options):
    for attempt in (1, 2):
        workdir = tempfile.mkdtemp(prefix="tolvane-ardour-")
        try:
            events, regions, step_samples = record(options, workdir)
            break
        except HostFailure as failure:
            race = ardour_crashes.known_race(workdir) if attempt == 1 else None
            if race is None:
                sys.exit("Ardour could not be run: %s (files in %s)" % (failure, workdir))
            print("Ardour crashed in its own code (%s); the case runs once more (files in %s)" % (race, workdir))
    if options.locate_to is not None:
        try:
            events, regions = passes_after_the_locate(events, regions)
        except HostFailure as failure:
            sys.exit("%s (files in %s)" % (failure, workdir))
    loop_steps = tuple(q * note_checks.STEPS_PER_QUARTER for q in options.loop) if options.loop else None
    failures = note_checks.timed_playback_failures(events, regions, step_samples, RATE, loop_steps)
    if not regions:
        failures.insert(0, "nothing was recorded")
    print("%s: %s" % (describe(options), note_checks.timed_summary(events, regions, step_samples, RATE)))
    if failures:
        shown = 30
        more = ["... and %d more" % (len(failures) - shown)] if len(failures) > shown else []
        sys.exit("\n".join(failures[:shown] + more) + "\n(files in %s)" % workdir)
    shutil.rmtree(workdir)


def arguments():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("kind", choices=["lv2", "vst3"])
    parser.add_argument("bundle")
    parser.add_argument("uri")
    parser.add_argument("period", type=int)
    parser.add_argument("--tempo", action="append", required=True)
    parser.add_argument("--meter")
    span = parser.add_mutually_exclusive_group(required=True)
    span.add_argument("--quarters", type=int)
    span.add_argument("--loop", type=lambda text: [int(q) for q in text.split(":")])
    parser.add_argument("--wraps", type=int, default=3)
    parser.add_argument("--locate-to", type=float)
    return parser.parse_args()


if __name__ == "__main__":
    main(arguments())
