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


if __name__ == "__main__":
    unittest.main()
