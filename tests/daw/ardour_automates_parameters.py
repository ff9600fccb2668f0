#!/usr/bin/env python3
"""Ardour 7, headless on the dummy backend, plays the one-bar pattern of pattern_state (C Natural Minor, octave
2, no swing) while automation lanes, written through Ardour's own controls, step the plug-in's key, base octave
or swing, and records what it plays. settings_playback judges the take: each step's note once, at its time and
in the settings then in force where the plug-in hears each change (a change inside one of Ardour's cycles from
that cycle's start for the VST3, from the next cycle's start for the LV2); a note whose swung start a change of
swing has just moved behind the play point comes at once; no note hangs.

usage: ardour_automates_parameters.py lv2|vst3 BUNDLE LV2_URI PERIOD --bpm BPM --quarters N
                                      --change ID:QUARTER:BEFORE:AFTER ...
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


def record(options, workdir):
    names = {pid: (name, low, high) for pid, name, _, low, high in pattern_state.PARAMETERS}
    automation = ";".join("%s,%s,%s,%s,%s,%s" % (names[pid][0], quarter, before, after, names[pid][1], names[pid][2])
                          for pid, quarter, before, after in options.change)
    env = ardour_case.session_environment(
        options.kind, options.period, workdir, TEMPO_MAP="0:%g:%g:4" % (options.bpm, options.bpm), METER="",
        ROLL_QUARTERS=str(options.quarters), LOOP_WRAPS="0", AUTOMATION=automation)
    with Processes(workdir, env) as processes:
        ardour_case.create_with_pattern(processes, env, options.kind, options.bundle, options.uri, workdir)
        processes.env = dict(env)
        processes.run_step("automate", ["ardour7-lua", CONTROLS_SCRIPT], 120, "done")
        ardour_case.record_take(processes, env)
    return ardour_recording.recorded_events(ardour_case.session_path(workdir), "Rec")


def main(options):
    workdir, (events, regions) = ardour_case.run_case(
        lambda folder: record(options, folder), options.kind, options.bundle, "tolvane-ardour-automation-")
    settings = settings_playback.Settings(
        pattern_state.values(),
        settings_playback.heard_in_ardour(options.change, options.kind, options.bpm, options.period))
    failures = (settings_playback.take_failures(events, regions, settings, options.bpm) if regions
                else ["nothing was recorded"])
    described = ", ".join("%s %g to %g at quarter %g" % (pid, before, after, quarter)
                          for pid, quarter, before, after in options.change)
    print("Ardour, %s, %g BPM, %d frames, %s: %d note-ons" % (
        options.kind, options.bpm, options.period, described, sum(1 for event in events if event.is_on)))
    if failures:
        sys.exit("\n".join(failures) + "\n(files in %s)" % workdir)
    shutil.rmtree(workdir)


def change(text):
    parameter, quarter, before, after = text.split(":")
    return parameter, float(quarter), float(before), float(after)


def arguments():
    parser = ardour_case.case_arguments(__doc__)
    parser.add_argument("--bpm", type=float, required=True)
    parser.add_argument("--quarters", type=int, required=True)
    parser.add_argument("--change", type=change, action="append", required=True)
    return parser.parse_args()


if __name__ == "__main__":
    main(arguments())
