#!/usr/bin/env python3
"""Ardour 7, headless on the dummy backend, plays the plug-in with the pattern state: the plug-in sits on MIDI
track "Gen", whose MIDI output is recorded on track "Rec"; the recorded file must hold the pattern in steady
playback.

usage: ardour_plays_pattern.py lv2|vst3 BUNDLE LV2_URI BPM PERIOD SECONDS
"""
import glob
import os
import re
import shutil
import sys
import tempfile
import time

import mido

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import note_checks  # noqa: E402
import pattern_state  # noqa: E402
from host_processes import HostFailure, Processes  # noqa: E402

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_session.lua")
SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"
SESSION = "pattern"


def install(kind, bundle, home):
    folder = os.path.join(home, "." + kind)
    shutil.copytree(bundle, os.path.join(folder, os.path.basename(bundle)))
    return os.path.join(folder, os.path.basename(bundle))


def scan_vst3(processes, installed, home):
    """Ardour lists a VST3 only from the scanner's cache, and trusts it only when the module is older than the
    cache in whole seconds: the copy is dated back first."""
    past = time.time() - 60
    for root, _, files in os.walk(installed):
        for path in [root] + [os.path.join(root, f) for f in files]:
            os.utime(path, (past, past))
    processes.run("scan", [SCANNER, "-f", installed], 60)
    caches = glob.glob(os.path.join(home, ".cache", "ardour7", "vst", "*.v3i"))
    uid = re.search(r'<VST3Info uid="([0-9A-F]{32})"', open(caches[0]).read()) if caches else None
    if not uid:
        raise HostFailure("ardour-vst3-scanner wrote no cache:\n" + processes.log_of("scan"))
    return uid.group(1)


def tolvane_processor(session_xml):
    match = re.search(r'<Processor id="(\d+)" name="Tolvane".*?</Processor>', session_xml, re.S)
    if not match:
        raise HostFailure("the session holds no Tolvane processor")
    return match


def write_vst3_state(session_path, uid):
    """The chunk holds the component state; Ardour also restores the stored port and control values, so they
    are set to the state's own."""
    text = open(session_path).read()
    processor = tolvane_processor(text)
    block = processor.group(0)
    block, chunks = re.subn(r"<chunk>.*?</chunk>", "<chunk>%s</chunk>" % pattern_state.vst3_preset(
        pattern_state.blob(), uid.encode()), block, flags=re.S)
    for parameter_id, name, raw, low, high in pattern_state.PARAMETERS:
        value = "%.17g" % pattern_state.normalised(raw, low, high)
        block, ports = re.subn(r'(<Port id="%d" value=")[^"]*"' % pattern_state.vst3_parameter_id(parameter_id),
                               r'\g<1>%s"' % value, block)
        block, controls = re.subn(r'(<Controllable name="%s" [^>]*?value=")[^"]*"' % re.escape(name),
                                  r'\g<1>%s"' % value, block)
        if ports != 1 or controls != 1:
            raise HostFailure("the session stores %s %d and %d times" % (name, ports, controls))
    if chunks != 1:
        raise HostFailure("the session holds %d VST3 chunks" % chunks)
    with open(session_path, "w") as f:
        f.write(text[:processor.start()] + block + text[processor.end():])


def write_lv2_state(session_path, uri):
    """Ardour keeps an LV2's state in plugins/<processor id>/<state dir>/state.ttl."""
    processor = tolvane_processor(open(session_path).read())
    state_dir = re.search(r'state-dir="([^"]+)"', processor.group(0))
    if not state_dir:
        raise HostFailure("the LV2 processor names no state directory")
    path = os.path.join(os.path.dirname(session_path), "plugins", processor.group(1), state_dir.group(1), "state.ttl")
    text = open(path).read()
    text, count = re.subn(r'(<%s:StateString>\s*)"[^"]*"' % re.escape(uri),
                          lambda m: m.group(1) + '"%s"' % pattern_state.juce_base64(pattern_state.blob()), text)
    if count != 1:
        raise HostFailure("%s holds no state string" % path)
    with open(path, "w") as f:
        f.write(text)


def note_ons(midi_path):
    midi = mido.MidiFile(midi_path)
    events = []
    for track in midi.tracks:
        ticks = 0
        for message in track:
            ticks += message.time
            if message.type == "note_on" and message.velocity > 0:
                events.append((ticks, message.note))
    return sorted(events), midi.ticks_per_beat


def record(kind, bundle, uri, bpm, period, seconds, workdir):
    home = os.path.join(workdir, "home")
    env = dict(os.environ, HOME=home, LD_LIBRARY_PATH="/usr/lib/ardour7", SESSION_DIR=os.path.join(workdir, SESSION),
               SESSION_NAME=SESSION, PERIOD=str(period), BPM="%g" % bpm, PLUGIN_TYPE=kind, ROLL_SECONDS="%g" % seconds)
    with Processes(workdir, env) as processes:
        installed = install(kind, bundle, home)
        env["PLUGIN_ID"] = scan_vst3(processes, installed, home) if kind == "vst3" else uri
        processes.env = dict(env, ACTION="create")
        processes.run("create", ["ardour7-lua", SCRIPT], 120)
        if "\ncreated" not in processes.log_of("create"):
            raise HostFailure("the session was not created:\n" + processes.log_of("create")[-3000:])
        session_path = os.path.join(workdir, SESSION, SESSION + ".ardour")
        if kind == "vst3":
            write_vst3_state(session_path, env["PLUGIN_ID"])
        else:
            write_lv2_state(session_path, uri)
        processes.env = dict(env, ACTION="record")
        processes.run("record", ["ardour7-lua", SCRIPT], 60 + 2 * seconds)
        if "\nrecorded" not in processes.log_of("record"):
            raise HostFailure("the session did not record:\n" + processes.log_of("record")[-3000:])
    # Ardour writes no file for a take without events.
    files = glob.glob(os.path.join(workdir, SESSION, "interchange", SESSION, "midifiles", "*.mid"))
    return note_ons(files[0]) if files else ([], 1920)


def main(kind, bundle, uri, bpm, period, seconds):
    workdir = tempfile.mkdtemp(prefix="tolvane-ardour-")
    try:
        ons, ticks_per_beat = record(kind, bundle, uri, bpm, period, seconds, workdir)
    except HostFailure as failure:
        sys.exit("Ardour could not be run: %s (files in %s)" % (failure, workdir))
    failures = note_checks.steady_playback_failures(ons, ticks_per_beat / 4.0, minimum_notes=2 * pattern_state.STEPS)
    if ons and ons[0] != (0, pattern_state.FIRST_PITCH):
        failures.insert(0, "the first note-on is %d at tick %d, not the pattern's first at the start" % (ons[0][1], ons[0][0]))
    print("Ardour, %s at %g BPM, %d frames: %s" % (kind, bpm, period, note_checks.summary(ons)))
    if failures:
        sys.exit("\n".join(failures) + "\n(files in %s)" % workdir)
    shutil.rmtree(workdir)


if __name__ == "__main__":
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4]), int(sys.argv[5]), float(sys.argv[6]))
