#!/usr/bin/env python3
"""Ardour 7, headless on the dummy backend, loops three quarters of a one-bar pattern whose note on step 10 sounds
3.8 steps, past the loop end at step 12, and whose loop start's note on step 0 has the same pitch. Every pass of
the recording must play its three notes once, within 2 ms of their steps; the note still sounding at the loop end
ends there, before the loop start's note is struck again, which then sounds its whole length; no note-off ends
a note that does not sound, and no note hangs.

usage: ardour_note_over_loop_end.py lv2|vst3 BUNDLE LV2_URI PERIOD --bpm BPM --wraps N
"""
import collections
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ardour_case  # noqa: E402
import ardour_recording  # noqa: E402
import ardour_session_file  # noqa: E402
import note_checks  # noqa: E402
from host_processes import Processes  # noqa: E402

RATE = ardour_case.RATE
LOOP_QUARTERS = (0, 3)
# (step, pitch, length in steps): the last one sounds on past the loop end, in the loop start's pitch.
NOTES = [(0, 40, 3.0), (4, 43, 2.0), (10, 40, 3.8)]
# A note sounds 95 % of its length when nothing cuts it short.
SOUNDING_SHARE = 0.95
SOUNDS = {step: SOUNDING_SHARE * length / note_checks.STEPS_PER_QUARTER for step, _, length in NOTES}
PITCHES = {step: pitch for step, pitch, _ in NOTES}


def record(options, workdir):
    env = ardour_case.session_environment(
        options.kind, options.period, workdir, TEMPO_MAP="0:%g:%g:4" % (options.bpm, options.bpm), METER="",
        ROLL_QUARTERS="0", LOOP_WRAPS=str(options.wraps))
    with Processes(workdir, env) as processes:
        ardour_case.create_with_pattern(processes, env, options.kind, options.bundle, options.uri, workdir,
                                        notes=NOTES)
        ardour_session_file.write_loop(ardour_case.session_path(workdir), *LOOP_QUARTERS)
        ardour_case.record_take(processes, env)
    return ardour_recording.recorded_events(ardour_case.session_path(workdir), "Rec")


def sounded_notes(events):
    """(on, off) pairs of each pitch in the take's order, and the faults of pairing them: a note struck while it
    sounds, a note-off of a note that does not sound, a note that never ends."""
    sounding, notes, faults = {}, [], []
    for event in events:
        if event.is_on:
            if event.pitch in sounding:
                faults.append("note %d struck at quarter %.4f while it sounds since quarter %.4f" % (
                    event.pitch, event.quarter, sounding[event.pitch].quarter))
            sounding[event.pitch] = event
        elif event.pitch in sounding:
            notes.append((sounding.pop(event.pitch), event))
        else:
            faults.append("note-off of note %d at quarter %.4f, which does not sound" % (event.pitch, event.quarter))
    faults += ["note %d from quarter %.4f never ends" % (on.pitch, on.quarter) for on in sounding.values()]
    return notes, faults


def pass_failures(notes, regions, bpm):
    """Each pass's notes on their steps, once, each sounding its whole length or until the loop end."""
    tolerance = note_checks.TIMING_TOLERANCE_SECONDS * bpm / 60.0
    by_pass = collections.defaultdict(list)
    for on, off in notes:
        by_pass[on.take_pass].append((on, off))
    failures = []
    for index, region in enumerate(regions):
        heard = collections.Counter()
        pass_end = region.source_start + region.length
        for on, off in by_pass.get(index, []):
            step = round((on.quarter - region.position) * note_checks.STEPS_PER_QUARTER)
            place = "pass %d, note %d at quarter %.4f" % (index + 1, on.pitch, on.quarter)
            if PITCHES.get(step) != on.pitch or abs(on.quarter - (region.position + step / 4.0)) > tolerance:
                failures.append("%s: no note of the pattern is due there" % place)
                continue
            heard[step] += 1
            due_end = min(on.source_quarter + SOUNDS[step], pass_end)
            if off.source_quarter > pass_end + tolerance:
                failures.append("%s sounds past the loop end, %.4f quarters into the next pass" % (
                    place, off.source_quarter - pass_end))
            elif off.source_quarter < due_end - tolerance:
                failures.append("%s is cut %.4f quarters short" % (place, due_end - off.source_quarter))
        # The take may stop inside its last pass: the steps it reaches are due.
        due = [step for step in PITCHES if step / 4.0 < region.length - tolerance]
        failures += ["pass %d: the note on step %d sounds %d times" % (index + 1, step, heard[step])
                     for step in due if heard[step] != 1]
    return failures


def main(options):
    workdir, (events, regions) = ardour_case.run_case(
        lambda folder: record(options, folder), options.kind, options.bundle, "tolvane-ardour-wrap-")
    notes, failures = sounded_notes(events)
    failures += pass_failures(notes, regions, options.bpm) if regions else ["nothing was recorded"]
    print("Ardour, %s, %g BPM, %d frames, a note over the loop end: %d notes in %d pass(es)" % (
        options.kind, options.bpm, options.period, len(notes), len(regions)))
    if failures:
        sys.exit("\n".join(failures[:30]) + "\n(files in %s)" % workdir)
    shutil.rmtree(workdir)


def arguments():
    parser = ardour_case.case_arguments(__doc__)
    parser.add_argument("--bpm", type=float, required=True)
    parser.add_argument("--wraps", type=int, required=True)
    return parser.parse_args()


if __name__ == "__main__":
    main(arguments())
