#!/usr/bin/env python3
"""The timed checks catch each fault they are for, in a small recording of a loop over the pattern's first bar
and a half, recorded for two passes, at 120 BPM (6000 samples a step)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import note_checks  # noqa: E402
import pattern_state  # noqa: E402
from ardour_recording import RecordedEvent, Region  # noqa: E402

RATE = 48000
LOOP_STEPS = (0, 24)
REGIONS = [Region(0.0, 6.0, 0.0), Region(6.0, 6.0, 0.0)]
STEP_SAMPLES = {step: 6000 * step for step in range(0, 30)}


def note(take_pass, step, pitch=None, length=0.125):
    """A note-on and its note-off, half a step later, in the given pass."""
    pitch = pattern_state.pitch_of(step % pattern_state.STEPS) if pitch is None else pitch
    quarter = step / 4.0
    source = REGIONS[take_pass].source_start + quarter
    return [RecordedEvent(source, quarter, take_pass, True, pitch),
            RecordedEvent(source + length, quarter + length, take_pass, False, pitch)]


def clean():
    return [event for take_pass in range(2) for step in range(24) for event in note(take_pass, step)]


def ordered(events):
    return sorted(events, key=lambda event: event.source_quarter)


def failures(events):
    return note_checks.timed_playback_failures(ordered(events), REGIONS, STEP_SAMPLES, RATE, LOOP_STEPS)


def without(events, take_pass, step):
    return [e for e in events if not (e.take_pass == take_pass and round(e.quarter * 4) == step)]


class TimedPlaybackChecks(unittest.TestCase):
    def test_a_clean_loop_passes(self):
        self.assertEqual(failures(clean()), [])

    def test_each_fault_is_named(self):
        late = RecordedEvent(6.0 + 2.0 + 0.007, 2.007, 1, True, pattern_state.pitch_of(8))
        cases = [
            ("missing", without(clean(), 1, 5), "pass 2, step 5: note 41 missing"),
            ("doubled", clean() + note(1, 3), "pass 2, step 3: note 39 sounds 2 times"),
            ("beyond the loop end", clean() + note(1, 0, pitch=pattern_state.pitch_of(24 % 16)),
             "loop end's step 24, which the transport never reaches"),
            ("late", without(clean(), 1, 8) + [late, late._replace(source_quarter=8.1, quarter=2.1, is_on=False)],
             "pass 2, step 8: note 44 is 3.5 ms late"),
            ("hanging", [e for e in clean() if not (e.take_pass == 0 and e.pitch == 40 and not e.is_on)],
             "note 40 at quarter 1.0000 hangs"),
            ("never ending", clean()[:-1], "note 43 at quarter 5.7500 never ends"),
        ]
        for name, events, expected in cases:
            with self.subTest(name):
                found = failures(events)
                self.assertTrue(any(expected in failure for failure in found), found)


class SteadyPlaybackChecks(unittest.TestCase):
    """Notes that follow the pattern's steps round and round, from any step; in C Dorian, octave 3 (a key the
    pattern was not made for) two steps can share a pitch, and a note may be either."""
    moved = [pattern_state.pitch_in_context(pitch, 0, 3, 3) for pitch in note_checks.pattern_cycle()]

    @staticmethod
    def run_of(cycle, first, count):
        return [(index, cycle[(first + index) % len(cycle)]) for index in range(count)]

    def test_runs_from_any_step_pass(self):
        for first in (0, 5, 15):
            for cycle in (None, self.moved):
                with self.subTest(first=first, moved=cycle is not None):
                    ons = self.run_of(cycle or note_checks.pattern_cycle(), first, 40)
                    self.assertEqual(note_checks.steady_playback_failures(ons, None, 32, cycle), [])

    def test_each_fault_is_named(self):
        clean = self.run_of(note_checks.pattern_cycle(), 3, 40)
        shared = [index for index in range(16) if self.moved[index] == self.moved[(index + 1) % 16]][0]
        three = [(0, self.moved[shared])] * 3 + [(3, self.moved[(shared + 2) % 16])]
        cases = [("doubled", clean[:10] + [clean[9]] + clean[10:], None, "doubled: note 48 at 9 followed by note 48"),
                 ("skipped", clean[:10] + clean[11:], None, "out of order: note 48 at 9 followed by note 50 at 11"),
                 ("a shared pitch three times", three, self.moved, "doubled"),
                 ("in the pattern's own key", clean, self.moved, "note 39 at 0 is none of the pattern's"),
                 ("too few", clean[:20], None, "20 note-ons, fewer than 32")]
        for name, ons, cycle, expected in cases:
            with self.subTest(name):
                found = note_checks.steady_playback_failures(ons, None, 32, cycle)
                self.assertTrue(any(expected in failure for failure in found), found)


if __name__ == "__main__":
    unittest.main()
