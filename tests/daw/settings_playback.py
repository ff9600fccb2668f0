"""What the plug-in must play of pattern_state's one-bar pattern under its settings, which may change at quarter
notes, and the checks of a take recorded in Ardour against that.

Each step's note sounds exactly once: on its step, or, for an odd step, at its start under the swing then in
force; a note whose swung start a change of swing has just moved behind the play point comes at once, when the
plug-in hears the change. Every note sounds in the key, scale and octave in force at its start (the pattern's
pitches moved by scale degree), the first one on a change's own beat included. No note hangs."""
import math

import ardour_case
import note_checks
import pattern_state

MAX_SWING_STEPS = 0.66
TOLERANCE_SECONDS = note_checks.TIMING_TOLERANCE_SECONDS


class Settings:
    """Each parameter's raw value at a quarter note: `initial` ({ID: value}) from the start, then the changes
    (ID, quarter, before, after)."""

    def __init__(self, initial, changes=()):
        self.initial = initial
        self.changes = sorted(changes, key=lambda change: change[1])

    def value(self, parameter, quarter):
        value = self.initial[parameter]
        for name, at, _, after in self.changes:
            if name == parameter and quarter >= at:
                value = after
        return value

    def swing_moments(self):
        return [at for name, at, _, _ in self.changes if name == "swing"]


def heard_in_ardour(changes, kind, bpm, period):
    """The changes moved to where Ardour 7 lets the plug-in hear them; its cycles start every period from the
    roll's start at 0. The VST3 hears a change from the start of the cycle that holds it: Ardour hands it the
    cycle's automation points with the cycle, and JUCE's VST3 wrapper applies each parameter's last point before
    the cycle. The LV2 hears it from the first cycle start at or after it: Ardour gives a control port the value
    at each cycle's start and splits no cycle at an automation point for an LV2 with a MIDI input."""
    frames_per_quarter = ardour_case.RATE * 60.0 / bpm
    to_cycle_start = math.floor if kind == "vst3" else math.ceil

    def heard(quarter):
        cycles = quarter * frames_per_quarter / period
        return to_cycle_start(round(cycles, 9)) * period / frames_per_quarter

    return [(name, heard(at), before, after) for name, at, before, after in changes]


def expected_quarter(step, settings):
    """Where step's note starts: at the first moment its start under the swing then in force is reached."""
    moments = [0.0] + settings.swing_moments() + [float("inf")]
    for begin, end in zip(moments, moments[1:]):
        swing = settings.value("swing", begin) if step % 2 else 0.0
        start = max(begin, (step + min(max(swing, 0.0), 1.0) * MAX_SWING_STEPS) / note_checks.STEPS_PER_QUARTER)
        if start < end:
            return start
    raise AssertionError("no start for step %d" % step)


def expected_pitch(step, quarter, settings):
    return pattern_state.pitch_in_context(pattern_state.pitch_of(step % pattern_state.STEPS),
                                          *(int(settings.value(parameter, quarter))
                                            for parameter in ("key", "scale", "baseOctave")))


def take_failures(events, regions, settings, bpm):
    """Each due step of a take rolled from the start once, in order, in its settings and at its time."""
    if len(regions) != 1:
        return ["%d recorded regions where one take was rolled" % len(regions)]
    seconds_per_quarter = 60.0 / bpm
    region_end = regions[0].position + regions[0].length
    ons = [event for event in events if event.is_on]
    failures = []
    step = 0
    for on in ons:
        due = expected_quarter(step, settings)
        pitch = expected_pitch(step, due, settings)
        offset = (on.quarter - due) * seconds_per_quarter
        if on.pitch != pitch or abs(offset) > TOLERANCE_SECONDS:
            again = " (step %d's note again)" % (step - 1) if step and on.pitch == expected_pitch(
                step - 1, due, settings) else ""
            failures.append("step %d: heard note %d at quarter %.4f where note %d was due at quarter %.4f%s"
                            % (step, on.pitch, on.quarter, pitch, due, again))
            if len(failures) >= 10:
                break
        step += 1
    if not failures:
        due = expected_quarter(step, settings)
        if due * seconds_per_quarter + TOLERANCE_SECONDS < region_end * seconds_per_quarter - TOLERANCE_SECONDS:
            failures.append("step %d, due at quarter %.4f, never came (%d note-ons)" % (step, due, len(ons)))
    return failures + note_checks.hanging_failures(events)
