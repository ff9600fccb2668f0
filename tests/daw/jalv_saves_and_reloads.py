#!/usr/bin/env python3
"""jalv saves the LV2's state and plays its own save, on a private JACK server while jack_transport rolls; the
jalv that can save is jalv.gtk3 (jalv_gui). jalv first loads a state whose settings are not the defaults and
saves it; then it loads that save and plays it, and jack_midi_dump captures what the plug-in plays; after the
roll it saves once more. jalv writes each control port's float in lilv's eight decimals: a port it never moved
comes back a float away from the default the plug-in declares (0.099999994 as 0.09999999), and must not undo
the state's settings. The plug-in must play the pattern in the settings' key, scale and octave, and its own
state, saved after it played, must hold every setting.
With --with-ports the first state also holds every control port's value, as jalv saves one; without, it holds
only the plug-in's text, as an older version saved one, and jalv's ports start at their defaults.

usage: jalv_saves_and_reloads.py LV2_BUNDLE PLUGIN_URI [--with-ports] --set ID=VALUE ...
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import jalv_gui  # noqa: E402
import note_checks  # noqa: E402
import pattern_state  # noqa: E402
from host_processes import HostFailure  # noqa: E402
from jalv_plays_pattern import play  # noqa: E402

BPM, PERIOD = 120, 1024
FIRST_SECONDS, SECONDS = 1, 6
VALUE_TOLERANCE = 1e-5


def copy_of(saved):
    return lambda directory: shutil.copytree(saved, directory)


def run_and_save(options, workdir, name, write_state, seconds):
    """jalv plays the state write_state writes and saves it after the roll: the note-ons and the save's folder."""
    folder = os.path.join(workdir, name)
    os.makedirs(folder)
    ons, _ = play(options.bundle, options.uri, BPM, PERIOD, seconds, False, write_state, folder,
                  jalv_command=jalv_gui.command, after_roll=lambda env: jalv_gui.save(env, folder, "saved"))
    return ons, os.path.join(folder, "saved")


def setting_failures(parameters, expected, what):
    failures = []
    for parameter_id, name, _, _, _ in pattern_state.PARAMETERS:
        if parameter_id not in parameters:
            failures.append("%s: %s holds no value" % (name, what))
        elif abs(parameters[parameter_id] - expected[parameter_id]) > VALUE_TOLERANCE:
            failures.append("%s: %s holds %g where the state holds %g" % (
                name, what, parameters[parameter_id], expected[parameter_id]))
    return failures


def main(options):
    settings = dict(options.set)
    expected = pattern_state.values(settings)
    cycle = [pattern_state.pitch_in_context(pitch, *(int(expected[parameter_id])
                                                     for parameter_id in ("key", "scale", "baseOctave")))
             for pitch in note_checks.pattern_cycle()]
    workdir = tempfile.mkdtemp(prefix="tolvane-jalv-save-")
    try:
        _, first_save = run_and_save(
            options, workdir, "first", lambda directory: pattern_state.lv2_state_dir(
                directory, options.uri, settings=settings, with_ports=options.with_ports), FIRST_SECONDS)
        ons, second_save = run_and_save(options, workdir, "reloaded", copy_of(first_save), SECONDS)
    except HostFailure as failure:
        sys.exit("jalv could not be run: %s (logs in %s)" % (failure, workdir))
    saved_ports, _ = pattern_state.lv2_saved_values(first_save)
    _, played = pattern_state.lv2_saved_values(second_save)
    failures = setting_failures(played, expected, "the plug-in's state saved after playing jalv's save")
    failures += note_checks.steady_playback_failures(ons, None, 2 * pattern_state.STEPS, cycle)
    print("jalv saved a state of %s%s with the ports %s and played it: %d note-ons, pitches %s; the plug-in "
          "then held %s" % (
              ", ".join("%s %g" % setting for setting in options.set), " and its ports" if options.with_ports else "",
              ", ".join("%s %.9g" % item for item in sorted(saved_ports.items())), len(ons),
              " ".join(str(pitch) for _, pitch in ons[:pattern_state.STEPS]),
              ", ".join("%s %g" % item for item in sorted(played.items()))))
    if failures:
        sys.exit("\n".join(failures) + "\n(logs in %s)" % workdir)
    shutil.rmtree(workdir)


def arguments():
    parser = argparse.ArgumentParser(usage=__doc__)
    parser.add_argument("bundle")
    parser.add_argument("uri")
    parser.add_argument("--with-ports", action="store_true")
    parser.add_argument("--set", type=pattern_state.setting, action="append", required=True)
    return parser.parse_args()


if __name__ == "__main__":
    main(arguments())
