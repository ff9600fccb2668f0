#!/usr/bin/env python3
"""jalv loads the LV2 with a saved state whose settings are not the defaults, on a private JACK server, while
jack_transport rolls; jack_midi_dump captures what the plug-in plays. The settings move the pitches of
pattern_state's pattern (key, scale, octave), and the plug-in must play the pattern in them: its steps round and
round, each pitch moved by scale degree.
A state saved as jalv saves one holds the plug-in's text and every control port's value (--with-ports): jalv
must hold those values (its "controls" command prints them). A state an older version saved holds only the text:
jalv's ports stay at their defaults, and the text's settings must win over them.

usage: jalv_loads_saved_settings.py LV2_BUNDLE PLUGIN_URI [--with-ports] --set ID=VALUE ...
"""
import argparse
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import note_checks  # noqa: E402
import pattern_state  # noqa: E402
from host_processes import HostFailure  # noqa: E402
from jalv_plays_pattern import play  # noqa: E402

BPM, PERIOD, SECONDS = 120, 1024, 6
# jalv prints a control as "symbol = value", after its prompt.
CONTROL = re.compile(r"(\w+) = (-?[0-9.]+)$")
VALUE_TOLERANCE = 1e-5


def held_values(output):
    """The control values jalv printed, by port symbol."""
    return {match.group(1): float(match.group(2)) for match in map(CONTROL.search, output.splitlines()) if match}


def value_failures(held, expected):
    failures = []
    for parameter_id, name, _, _, _ in pattern_state.PARAMETERS:
        if parameter_id not in held:
            failures.append("%s: jalv holds no port %s" % (name, parameter_id))
        elif abs(held[parameter_id] - expected[parameter_id]) > VALUE_TOLERANCE:
            failures.append("%s: jalv holds %g where the state holds %g" % (
                name, held[parameter_id], expected[parameter_id]))
    return failures


def main(options):
    settings = dict(options.set)
    expected = pattern_state.values(settings)
    cycle = [pattern_state.pitch_in_context(pitch, *(int(expected[parameter_id])
                                                     for parameter_id in ("key", "scale", "baseOctave")))
             for pitch in note_checks.pattern_cycle()]
    workdir = tempfile.mkdtemp(prefix="tolvane-jalv-")
    try:
        ons, output = play(options.bundle, options.uri, BPM, PERIOD, SECONDS, False,
                           lambda directory: pattern_state.lv2_state_dir(directory, options.uri, settings=settings,
                                                                         with_ports=options.with_ports),
                           workdir, commands=["controls"])
    except HostFailure as failure:
        sys.exit("jalv could not be run: %s (logs in %s)" % (failure, workdir))
    held = held_values(output)
    failures = value_failures(held, expected) if options.with_ports else []
    failures += note_checks.steady_playback_failures(ons, None, 2 * pattern_state.STEPS, cycle)
    print("jalv with a state of %s%s: holds %s; %d note-ons, pitches %s" % (
        ", ".join("%s %g" % setting for setting in options.set), " and its ports" if options.with_ports else "",
        ", ".join("%s %g" % item for item in sorted(held.items())), len(ons),
        " ".join(str(pitch) for _, pitch in ons[:pattern_state.STEPS])))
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
