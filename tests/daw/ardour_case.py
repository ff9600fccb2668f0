"""The steps every Ardour case takes: the bundle installed in the case's own home, a session created with the
plug-in holding the pattern state, a take recorded by ardour_session.lua, and a case whose Ardour crashed run
once more when the crash's core clears the plug-in."""
import argparse
import glob
import os
import re
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ardour_crashes  # noqa: E402
import ardour_session_file  # noqa: E402
from host_processes import HostFailure  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_session.lua")
SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"
SESSION = "pattern"
RATE = 48000


def case_arguments(usage):
    """The arguments every case starts with: the format, its bundle, the LV2's URI and Ardour's period."""
    parser = argparse.ArgumentParser(usage=usage)
    parser.add_argument("kind", choices=["lv2", "vst3"])
    parser.add_argument("bundle")
    parser.add_argument("uri")
    parser.add_argument("period", type=int)
    return parser


def installed_bundle(kind, bundle, workdir):
    """Where the case installs the bundle, in its own home."""
    return os.path.join(workdir, "home", "." + kind, os.path.basename(bundle))


def install(kind, bundle, workdir):
    installed = installed_bundle(kind, bundle, workdir)
    shutil.copytree(bundle, installed)
    return installed


def scan_vst3(processes, installed, home):
    """Ardour lists a VST3 only from the scanner's cache, and trusts it only when the module is older than the
    cache in whole seconds: the copy is dated back first."""
    past = time.time() - 60
    for root, _, files in os.walk(installed):
        for path in [root] + [os.path.join(root, f) for f in files]:
            os.utime(path, (past, past))
    status = processes.run("scan", [SCANNER, "-f", installed], 60)
    caches = glob.glob(os.path.join(home, ".cache", "ardour7", "vst", "*.v3i"))
    uid = re.search(r'<VST3Info uid="([0-9A-F]{32})"', open(caches[0]).read()) if caches else None
    if status != 0 or not uid:
        raise HostFailure("ardour-vst3-scanner failed (exit status %d) or wrote no cache:\n%s"
                          % (status, processes.log_of("scan")))
    return uid.group(1)


def session_environment(kind, period, workdir, **settings):
    """ardour_session.lua's environment: the session in the case's folder, and the script's settings."""
    return dict(os.environ, HOME=os.path.join(workdir, "home"), LD_LIBRARY_PATH="/usr/lib/ardour7",
                SESSION_DIR=os.path.join(workdir, SESSION), SESSION_NAME=SESSION, PERIOD=str(period),
                PLUGIN_TYPE=kind, STEP_TIMES=os.path.join(workdir, "step_times.txt"), **settings)


def session_path(workdir):
    return os.path.join(workdir, SESSION, SESSION + ".ardour")


def create_with_pattern(processes, env, kind, bundle, uri, workdir, stored_values=True, notes=None):
    """A new session whose plug-in holds the pattern state, with the given notes in place of pattern_state's;
    env gains the plug-in's ID. Without stored_values the session stores no values for the LV2's parameters, as
    an older version's."""
    installed = install(kind, bundle, workdir)
    env["PLUGIN_ID"] = scan_vst3(processes, installed, env["HOME"]) if kind == "vst3" else uri
    processes.env = dict(env, ACTION="create")
    processes.run_step("create", ["ardour7-lua", SCRIPT], 120, "created")
    if kind == "vst3":
        ardour_session_file.write_vst3_state(session_path(workdir), env["PLUGIN_ID"], notes)
    else:
        ardour_session_file.write_lv2_state(session_path(workdir), uri, stored_values, notes)


def record_take(processes, env):
    processes.env = dict(env, ACTION="record")
    processes.run_step("record", ["ardour7-lua", SCRIPT], 150, "recorded")


def run_case(record, kind, bundle, prefix):
    """record(workdir) in a new folder; the folder and what record returned. When Ardour crashes with the
    plug-in cleared by its core (ardour_crashes), the case runs once more in a new folder, and the first folder
    keeps gdb's report in place of the core; a second crash, a crash that does not clear the plug-in and any
    other failure end the case. What each crash's core shows is printed with the case."""
    for attempt in (1, 2):
        workdir = tempfile.mkdtemp(prefix=prefix)
        try:
            return workdir, record(workdir)
        except HostFailure as failure:
            verdict = ardour_crashes.judge_core(workdir, installed_bundle(kind, bundle, workdir))
            if verdict is None:
                sys.exit("Ardour could not be run: %s\n(files in %s)" % (failure, workdir))
            crash = crash_account(verdict, workdir)
            if not verdict.rerun:
                sys.exit("Ardour crashed, and its core does not clear the plug-in: the case fails. %s\n%s"
                         % (crash, failure))
            if attempt == 2:
                sys.exit("Ardour crashed again, in the case's second run: the case fails. %s\n%s" % (crash, failure))
            for core in glob.glob(os.path.join(workdir, "core*")):
                os.remove(core)
            print("Ardour crashed, and its core clears the plug-in: the case runs once more. %s" % crash, flush=True)


def crash_account(verdict, workdir):
    return "Its core: %s.\n%s\n(gdb's whole report: %s)" % (
        verdict.account, "\n".join("  " + line for line in verdict.threads),
        os.path.join(workdir, ardour_crashes.REPORT_NAME))
