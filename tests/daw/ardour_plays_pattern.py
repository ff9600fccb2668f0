#!/usr/bin/env python3
"""Ardour 7, headless on the dummy backend, plays the plug-in with the pattern state: the plug-in sits on MIDI
track "Gen", whose MIDI output is recorded on track "Rec". Every pass of the recording must play each step's
note once, within 2 ms of the step's exact time in Ardour's tempo map, nothing from beyond a loop's end, and
no note may hang.

usage: ardour_plays_pattern.py lv2|vst3 BUNDLE LV2_URI PERIOD --tempo QUARTER:BPM[-END_BPM][/NOTE_TYPE] ...
                               [--meter 6/8] [--meter-change QUARTER:3/4 ...] [--locate AT:TO]
                               (--quarters N | --loop START:END --wraps N [--locate-to QUARTER])
                               [--older-session]
A tempo section with an end tempo ramps to it by the next section; a tempo counts quarter notes unless it
names another note type. A meter change starts at the bar that begins at its quarter. With --locate the
transport first rolls from the start to quarter AT unrecorded, stops and locates to quarter TO, and the take
runs from there for N quarters. Loop points are in quarter notes. With --locate-to, the transport locates there
while looping, once it is a quarter into the loop, and the wraps are counted from there. With --older-session
the session stores no values for the LV2's parameters, as one saved with an older version, whose parameters were
no ports: Ardour gives the ports their defaults, and the state (no swing, one bar) must win over them.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ardour_case  # noqa: E402
import ardour_recording  # noqa: E402
import ardour_session_file  # noqa: E402
import note_checks  # noqa: E402
from host_processes import HostFailure, Processes  # noqa: E402

RATE = ardour_case.RATE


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


def meter_changes(changes):
    """"QUARTER:N/D" as the Lua script's "quarter:divisions:note_value" sections."""
    return " ".join(change.replace("/", ":") for change in changes or [])


def record(options, workdir):
    env = ardour_case.session_environment(
        options.kind, options.period, workdir, TEMPO_MAP=tempo_map(options.tempo), METER=options.meter or "",
        ROLL_QUARTERS=str(options.quarters or 0), LOOP_WRAPS=str(options.wraps),
        METER_CHANGES=meter_changes(options.meter_change), LOCATE=":".join(map(str, options.locate or [])))
    if options.locate_to is not None:
        env["LOCATE_TO"] = str(options.locate_to)
    with Processes(workdir, env) as processes:
        ardour_case.create_with_pattern(processes, env, options.kind, options.bundle, options.uri, workdir,
                                        stored_values=not options.older_session)
        if options.loop:
            ardour_session_file.write_loop(ardour_case.session_path(workdir), *options.loop)
        ardour_case.record_take(processes, env)
    step_samples, loop_samples = read_step_times(env["STEP_TIMES"])
    if options.loop:
        wanted = tuple(step_samples[q * note_checks.STEPS_PER_QUARTER] for q in options.loop)
        if loop_samples != wanted:
            raise HostFailure("Ardour loops over samples %s, not %s" % (loop_samples, wanted))
    emptied = PASSES_EMPTIED_BY_A_LOCATE if options.locate_to is not None else 0
    events, regions = ardour_recording.recorded_events(ardour_case.session_path(workdir), "Rec", emptied)
    return events, regions, step_samples


# Passes of a loop take that Ardour 7.3 lists with nothing in them when the transport locates while recording:
# the one the locate cut short and the one from the locate to the wrap.
PASSES_EMPTIED_BY_A_LOCATE = 2


def passes_after_the_locate(events, regions):
    """The take's passes from the first wrap after the locate on, which are judged; Ardour keeps nothing of the
    earlier ones (it files what was played before that wrap at the wrap)."""
    dropped = PASSES_EMPTIED_BY_A_LOCATE
    if any(event.take_pass < dropped for event in events):
        raise HostFailure("Ardour kept events in the passes before the locate's wrap: judge those passes too")
    return [event._replace(take_pass=event.take_pass - dropped) for event in events], regions[dropped:]


def describe(options):
    tempo = ", ".join("%s BPM from quarter %s" % tuple(reversed(s.split(":"))) for s in options.tempo)
    meter = " in %s" % options.meter if options.meter else ""
    meter += "".join(", %s from quarter %s" % tuple(reversed(c.split(":"))) for c in options.meter_change or [])
    locate = ", rolled to quarter %d and located to %d" % tuple(options.locate) if options.locate else ""
    span = ("a loop over quarters %d to %d" % tuple(options.loop)) if options.loop else "%d quarters" % options.quarters
    if options.older_session:
        span += " in an older version's session"
    if options.locate_to is not None:
        span += " located to quarter %g" % options.locate_to
    return "Ardour, %s, %s%s%s, %s, %d frames" % (options.kind, tempo, meter, locate, span, options.period)


def main(options):
    workdir, (events, regions, step_samples) = ardour_case.run_case(
        lambda folder: record(options, folder), options.kind, options.bundle, "tolvane-ardour-")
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
    parser = ardour_case.case_arguments(__doc__)
    parser.add_argument("--tempo", action="append", required=True)
    parser.add_argument("--meter")
    parser.add_argument("--meter-change", action="append")
    parser.add_argument("--locate", type=lambda text: [int(q) for q in text.split(":")])
    span = parser.add_mutually_exclusive_group(required=True)
    span.add_argument("--quarters", type=int)
    span.add_argument("--loop", type=lambda text: [int(q) for q in text.split(":")])
    parser.add_argument("--wraps", type=int, default=3)
    parser.add_argument("--locate-to", type=float)
    parser.add_argument("--older-session", action="store_true")
    options = parser.parse_args()
    if options.older_session and options.kind != "lv2":
        parser.error("--older-session models an LV2 session")
    return options


if __name__ == "__main__":
    main(arguments())
