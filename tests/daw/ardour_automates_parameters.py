#!/usr/bin/env python3
"""Ardour 7, headless on the dummy backend, plays the one-bar pattern of pattern_state (C Natural Minor, octave
2, no swing) while automation lanes step the plug-in's key, base octave or swing, and records what it plays.
Each step's note must sound exactly once: on its step, or, for an odd step, at its start under the swing then
in force; a note whose swung start a change of swing has just moved behind the play point comes at once,
within a period of the change. From a change of key or octave on, every note sounds in the new context (the
pattern's pitches moved by scale degree), the first one on the change's own beat included. No note hangs.

usage: ardour_automates_parameters.py lv2|vst3 BUNDLE LV2_URI PERIOD --bpm BPM --quarters N
                                      --change ID:QUARTER:BEFORE:AFTER ...
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ardour_case  # noqa: E402
import ardour_recording  # noqa: E402
import note_checks  # noqa: E402
import pattern_state  # noqa: E402
from host_processes import Processes  # noqa: E402

AUTOMATION_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_automation.lua")
NATURAL_MINOR = [0, 2, 3, 5, 7, 8, 10]
PATTERN_KEY, PATTERN_OCTAVE = 0, 2
MAX_SWING_STEPS = 0.66
TOLERANCE_SECONDS = note_checks.TIMING_TOLERANCE_SECONDS


def root(key, octave):
    return key + 12 * octave + 12


def moved(pitch, key, octave):
    """A pitch of the pattern in a key and octave of its scale: the same degree, folded into 24..96; in the
    pattern's own key and octave every pitch stays, also those outside the scale."""
    if (key, octave) == (PATTERN_KEY, PATTERN_OCTAVE):
        return pitch
    rel = pitch - root(PATTERN_KEY, PATTERN_OCTAVE)
    octaves, semitone = divmod(rel, 12)
    degree = max(i for i, interval in enumerate(NATURAL_MINOR) if interval <= semitone)
    result = root(key, octave + octaves) + NATURAL_MINOR[degree]
    while result < 24:
        result += 12
    while result > 96:
        result -= 12
    return result


class Changes:
    """The automation as the plug-in sees it: each parameter's value at a quarter note."""

    def __init__(self, changes):
        self.changes = sorted(changes, key=lambda change: change[1])

    def value(self, parameter, quarter, initial):
        value = initial
        for name, at, _, after in self.changes:
            if name == parameter and quarter >= at:
                value = after
        return value

    def swing_moments(self):
        return [at for name, at, _, _ in self.changes if name == "swing"]


def initial_value(parameter):
    return next(raw for pid, _, raw, _, _ in pattern_state.PARAMETERS if pid == parameter)


def expected_quarter(step, changes):
    """Where step's note starts: at the first moment its start under the swing then in force is reached."""
    moments = [0.0] + changes.swing_moments() + [float("inf")]
    for begin, end in zip(moments, moments[1:]):
        swing = changes.value("swing", begin, initial_value("swing")) if step % 2 else 0.0
        start = max(begin, (step + min(max(swing, 0.0), 1.0) * MAX_SWING_STEPS) / note_checks.STEPS_PER_QUARTER)
        if start < end:
            return start, start == begin and begin > 0.0
    raise AssertionError("no start for step %d" % step)


def expected_pitch(step, quarter, changes):
    key = changes.value("key", quarter, PATTERN_KEY)
    octave = changes.value("baseOctave", quarter, PATTERN_OCTAVE)
    return moved(pattern_state.pitch_of(step % pattern_state.STEPS), key, octave)


def failures_of(events, regions, changes, bpm, period):
    """Each due step once, in order, in its context and at its time."""
    if len(regions) != 1:
        return ["%d recorded regions where one take was rolled" % len(regions)]
    seconds_per_quarter = 60.0 / bpm
    region_end = regions[0].position + regions[0].length
    ons = [event for event in events if event.is_on]
    failures = []
    step = 0
    for on in ons:
        due, at_once = expected_quarter(step, changes)
        pitch = expected_pitch(step, due, changes)
        # A note played at once comes with the change, which the plug-in sees at the start of the cycle that
        # holds it (the VST3) or of the next one.
        reach = TOLERANCE_SECONDS + (period / ardour_case.RATE if at_once else 0.0)
        offset = (on.quarter - due) * seconds_per_quarter
        if on.pitch != pitch or abs(offset) > reach:
            again = " (step %d's note again)" % (step - 1) if step and on.pitch == expected_pitch(
                step - 1, due, changes) else ""
            failures.append("step %d: heard note %d at quarter %.4f where note %d was due at quarter %.4f%s"
                            % (step, on.pitch, on.quarter, pitch, due, again))
            if len(failures) >= 10:
                break
        step += 1
    if not failures:
        due, _ = expected_quarter(step, changes)
        if due * seconds_per_quarter + TOLERANCE_SECONDS < region_end * seconds_per_quarter - TOLERANCE_SECONDS:
            failures.append("step %d, due at quarter %.4f, never came (%d note-ons)" % (step, due, len(ons)))
    return failures + note_checks.hanging_failures(events)


def record(options, workdir):
    names = {pid: (name, low, high) for pid, name, _, low, high in pattern_state.PARAMETERS}
    automation = ";".join("%s,%s,%s,%s,%s,%s,%s" % (pid, names[pid][0], quarter, before, after, names[pid][1],
                                                   names[pid][2]) for pid, quarter, before, after in options.change)
    env = ardour_case.session_environment(
        options.kind, options.period, workdir, TEMPO_MAP="0:%g:%g:4" % (options.bpm, options.bpm), METER="",
        ROLL_QUARTERS=str(options.quarters), LOOP_WRAPS="0", AUTOMATION=automation)
    with Processes(workdir, env) as processes:
        ardour_case.create_with_pattern(processes, env, options.kind, options.bundle, options.uri, workdir)
        processes.env = dict(env)
        processes.run_step("automate", ["ardour7-lua", AUTOMATION_SCRIPT], 120, "automated")
        ardour_case.record_take(processes, env)
    return ardour_recording.recorded_events(ardour_case.session_path(workdir), "Rec")


def main(options):
    workdir, (events, regions) = ardour_case.run_case(
        lambda folder: record(options, folder), options.kind, options.bundle, "tolvane-ardour-automation-")
    changes = Changes(options.change)
    failures = failures_of(events, regions, changes, options.bpm, options.period) if regions else [
        "nothing was recorded"]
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
