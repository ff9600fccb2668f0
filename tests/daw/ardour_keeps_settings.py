#!/usr/bin/env python3
"""A user sets some of the plug-in's parameters through Ardour's own controls (Ardour 7, headless on the dummy
backend) in a session whose plug-in holds the one-bar pattern of pattern_state, and saves; the session is then
loaded again in a new Ardour process. Ardour must hold every parameter's value: the one set, or the state's own
where nothing was set, within the parameter's range. The take recorded after the reload must play the pattern
in those settings, as settings_playback judges it: each step's note once, at its time under the swing set, in
the key, scale and octave set.

usage: ardour_keeps_settings.py lv2|vst3 BUNDLE LV2_URI PERIOD --bpm BPM --quarters N --set ID=VALUE ...
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ardour_case  # noqa: E402
import ardour_recording  # noqa: E402
import pattern_state  # noqa: E402
import settings_playback  # noqa: E402
from host_processes import Processes  # noqa: E402

CONTROLS_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_controls.lua")
# Of a parameter's range: a VST3's values are stored normalised, in single precision.
VALUE_TOLERANCE = 1e-4


def held_values(output):
    """The values ardour_controls.lua printed, by parameter name."""
    held = {}
    for line in output.splitlines():
        fields = line.split("\t")
        if len(fields) == 3 and fields[0] == "holds":
            held[fields[1]] = float(fields[2])
    return held


def record(options, workdir):
    ranges = {pid: (name, low, high) for pid, name, _, low, high in pattern_state.PARAMETERS}
    settings = ";".join("%s,%s,%s,%s" % (ranges[pid][0], value, ranges[pid][1], ranges[pid][2])
                        for pid, value in options.set)
    read = ";".join("%s,%s,%s" % (name, low, high) for name, low, high in ranges.values())
    env = ardour_case.session_environment(
        options.kind, options.period, workdir, TEMPO_MAP="0:%g:%g:4" % (options.bpm, options.bpm), METER="",
        ROLL_QUARTERS=str(options.quarters), LOOP_WRAPS="0")
    with Processes(workdir, env) as processes:
        ardour_case.create_with_pattern(processes, env, options.kind, options.bundle, options.uri, workdir)
        processes.env = dict(env, SETTINGS=settings)
        processes.run_step("set", ["ardour7-lua", CONTROLS_SCRIPT], 120, "done")
        processes.env = dict(env, READ=read)
        processes.run_step("read", ["ardour7-lua", CONTROLS_SCRIPT], 120, "done")
        held = held_values(processes.output_of("read"))
        ardour_case.record_take(processes, env)
    return held, ardour_recording.recorded_events(ardour_case.session_path(workdir), "Rec")


def value_failures(held, expected, set_ids):
    """Each parameter's held value against the one set or saved, and its range."""
    failures = []
    for parameter_id, name, _, low, high in pattern_state.PARAMETERS:
        if name not in held:
            failures.append("%s: Ardour holds no value" % name)
            continue
        value, tolerance = held[name], VALUE_TOLERANCE * (high - low)
        if not low - tolerance <= value <= high + tolerance:
            failures.append("%s: Ardour holds %g, outside its range %g..%g" % (name, value, low, high))
        elif abs(value - expected[parameter_id]) > tolerance:
            failures.append("%s: Ardour holds %g where %g was %s" % (
                name, value, expected[parameter_id], "set" if parameter_id in set_ids else "saved"))
    return failures


def main(options):
    workdir, (held, (events, regions)) = ardour_case.run_case(
        lambda folder: record(options, folder), options.kind, options.bundle, "tolvane-ardour-settings-")
    expected = pattern_state.values(dict(options.set))
    failures = value_failures(held, expected, {pid for pid, _ in options.set})
    settings = settings_playback.Settings(expected)
    failures += (settings_playback.take_failures(events, regions, settings, options.bpm) if regions
                 else ["nothing was recorded"])
    print("Ardour, %s, %d frames, %s set and reloaded: holds %s; %d note-ons" % (
        options.kind, options.period, ", ".join("%s %g" % setting for setting in options.set),
        ", ".join("%s %g" % item for item in held.items()), sum(1 for event in events if event.is_on)))
    if failures:
        sys.exit("\n".join(failures) + "\n(files in %s)" % workdir)
    shutil.rmtree(workdir)


def arguments():
    parser = ardour_case.case_arguments(__doc__)
    parser.add_argument("--bpm", type=float, required=True)
    parser.add_argument("--quarters", type=int, required=True)
    parser.add_argument("--set", type=pattern_state.setting, action="append", required=True)
    return parser.parse_args()


if __name__ == "__main__":
    main(arguments())
