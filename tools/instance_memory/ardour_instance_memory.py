#!/usr/bin/env python3
"""What one more instance of the plug-in costs in Ardour 7 (headless, dummy backend): the resident memory of
Ardour's Lua session process with COUNT MIDI tracks without the plug-in, then one track with it, then COUNT
more with it. Per instance: the growth from the first to the last step less the plain tracks' own cost.

usage: ardour_instance_memory.py lv2|vst3 BUNDLE LV2_URI [COUNT]
"""
import os
import shutil
import sys
import tempfile

TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "daw")
sys.path.insert(0, TESTS)
from ardour_case import install, scan_vst3  # noqa: E402
from host_processes import Processes  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_instances.lua")


def measure(kind, bundle, uri, count):
    workdir = tempfile.mkdtemp(prefix="tolvane-memory-")
    home = os.path.join(workdir, "home")
    env = dict(os.environ, HOME=home, LD_LIBRARY_PATH="/usr/lib/ardour7", SESSION_DIR=os.path.join(workdir, "memory"),
               PLUGIN_TYPE=kind, COUNT=str(count))
    with Processes(workdir, env) as processes:
        installed = install(kind, bundle, workdir)
        processes.env = dict(env, PLUGIN_ID=scan_vst3(processes, installed, home) if kind == "vst3" else uri)
        processes.run_step("measure", ["ardour7-lua", SCRIPT], 600, "measured")
        steps = {f[1]: int(f[2]) for f in (line.split() for line in processes.output_of("measure").splitlines())
                 if len(f) == 3 and f[0] == "memory"}
    shutil.rmtree(workdir)
    return steps


def main(kind, bundle, uri, count):
    steps = measure(kind, bundle, uri, count)
    track_kb = (steps["tracks"] - steps["empty"]) / count
    first_kb = steps["first"] - steps["tracks"] - track_kb
    each_kb = (steps["more"] - steps["first"]) / count - track_kb
    print("Ardour, %s: a plain MIDI track %.0f kB; the first instance %.0f kB; each of %d more %.0f kB "
          "(resident, steps %s)" % (kind, track_kb, first_kb, count, each_kb, steps))


if __name__ == "__main__":
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]) if len(sys.argv) == 5 else 16)
