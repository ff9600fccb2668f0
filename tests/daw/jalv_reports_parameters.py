#!/usr/bin/env python3
"""jalv's generic GTK interface, with the pattern state loaded, asks the plug-in for its parameters (patch:Get)
and shows what the plug-in answers (patch:Set). Every one of the 14 parameters must be reported, with the value
the state holds, also those the state leaves at their defaults. Needs an X display (xvfb-run).

usage: jalv_reports_parameters.py LV2_BUNDLE PLUGIN_URI
"""
import os
import re
import shutil
import sys
import tempfile
import uuid

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pattern_state  # noqa: E402
from host_processes import HostFailure, Processes, wait_until  # noqa: E402
from jalv_plays_pattern import ports, release_server_slot, start_server  # noqa: E402

PERIOD = 512
# jalv -d prints each message from the plug-in to its interface in Turtle.
REPORT = re.compile(r'a patch:Set ;\s*patch:property <([^>]+)> ;\s*patch:value "([^"]+)"\^\^xsd:float')


def reported(output, uri):
    """The last value jalv was told for each parameter, by parameter ID."""
    values = {}
    for prefixed, value in REPORT.findall(output):
        if prefixed.startswith(uri + ":"):
            values[prefixed[len(uri) + 1:]] = float(value)
    return values


def run(bundle, uri, workdir):
    unique = "%d-%s" % (os.getpid(), uuid.uuid4().hex[:8])
    server, plugin = "tolvane-" + unique, "plugin-" + unique
    lv2_path = os.path.join(workdir, "lv2")
    shutil.copytree(bundle, os.path.join(lv2_path, os.path.basename(bundle)))
    pattern_state.lv2_state_dir(os.path.join(workdir, "state"), uri)
    env = dict(os.environ, JACK_DEFAULT_SERVER=server, JACK_NO_AUDIO_RESERVATION="1", LV2_PATH=lv2_path,
               HOME=os.path.join(workdir, "home"))
    os.makedirs(env["HOME"], exist_ok=True)
    wanted = {parameter_id for parameter_id, *_ in pattern_state.PARAMETERS}

    with Processes(workdir, env) as processes:
        start_server(processes, server, PERIOD)
        # Line-buffered, so that its messages can be read while it runs.
        jalv = processes.start("jalv", ["stdbuf", "-oL", "jalv.gtk3", "--generic-ui", "--dump", "--exact-jack-name",
                                        "--jack-name", plugin, "--load", os.path.join(workdir, "state"), uri])
        wait_until(lambda: plugin + ":out" in ports(env) or jalv.poll() is not None, 30, "jalv's MIDI output")
        if jalv.poll() is not None:
            raise HostFailure("jalv ended at start:\n" + processes.log_of("jalv"))
        # The interface asks once it is built; an answer that leaves parameters out runs into the time-out, and
        # what was reported by then is judged.
        try:
            wait_until(lambda: "a patch:Get" in processes.output_of("jalv")
                       and wanted <= set(reported(processes.output_of("jalv"), uri)), 30, "every parameter's value")
        except HostFailure:
            pass
        if jalv.poll() is not None:
            raise HostFailure("jalv ended:\n" + processes.log_of("jalv"))
    output = processes.output_of("jalv")
    if "jackd" in processes.killed:
        release_server_slot(server, env, workdir)
    if "a patch:Get" not in output:
        raise HostFailure("jalv did not ask for the parameters:\n" + output[-3000:])
    return reported(output, uri)


def main(bundle, uri):
    workdir = tempfile.mkdtemp(prefix="tolvane-jalv-")
    try:
        values = run(bundle, uri, workdir)
    except HostFailure as failure:
        sys.exit("jalv could not be run: %s (logs in %s)" % (failure, workdir))
    failures = []
    for parameter_id, name, raw, _, _ in pattern_state.PARAMETERS:
        if parameter_id not in values:
            failures.append("%s: not reported" % name)
        elif abs(values[parameter_id] - raw) > 1e-5:
            failures.append("%s: reported %g, the state holds %g" % (name, values[parameter_id], raw))
    print("jalv was told %d of %d parameters" % (len(values), len(pattern_state.PARAMETERS)))
    if failures:
        sys.exit("\n".join(failures) + "\n(logs in %s)" % workdir)
    shutil.rmtree(workdir)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
