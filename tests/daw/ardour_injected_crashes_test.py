#!/usr/bin/env python3
"""A crash of Ardour's own, injected at Session::save_state while the plug-in is loaded and idle
(ardour_crash_injection.cpp), fails a real case only when it comes in both of the case's runs, and the case's
output says so either way: each format once with one crash and once with two, each crash a heap corruption that
glibc aborts on or a segmentation fault.

usage: ardour_injected_crashes_test.py INJECTION_LIBRARY LV2_BUNDLE VST3_BUNDLE LV2_URI
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

CASE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "ardour_plays_pattern.py")
# The session's second save in a process is the case's own, once the plug-in is in place.
SAVE_WITH_THE_PLUGIN = 2
CLEARED = "Ardour crashed, and its core clears the plug-in: the case runs once more."
CRASHED_AGAIN = "Ardour crashed again, in the case's second run: the case fails."
PLUGIN_WAITING = re.compile(r"with no frame of the plug-in on it and [1-9]\d* threads? of the plug-in waiting")
CRASH_SIGNS = {"heap": ["SIGABRT", "malloc_printerr"], "segv": ["SIGSEGV"]}


class InjectedCrashes(unittest.TestCase):
    library = bundles = uri = None

    def run_case(self, kind, crash, crashes):
        """The case's exit status and output, with `crashes` crashes of that kind waiting for it."""
        folder = tempfile.mkdtemp(prefix="tolvane-injected-crashes-")
        self.addCleanup(shutil.rmtree, folder)
        count = os.path.join(folder, "crashes_left")
        with open(count, "w") as f:
            f.write("%d\n" % crashes)
        env = dict(os.environ, LD_PRELOAD=self.library,
                   TOLVANE_CRASH_AT_SAVE_STATE="%s:%d:%s" % (crash, SAVE_WITH_THE_PLUGIN, count))
        result = subprocess.run([sys.executable, CASE, kind, self.bundles[kind], self.uri, "512", "--tempo", "0:120",
                                 "--quarters", "4"], env=env, capture_output=True, text=True, timeout=400)
        output = result.stdout + result.stderr
        # The folders a crash leaves behind, with its report and perhaps its core.
        for report in re.findall(r"\(gdb's whole report: (\S+)\)", output):
            shutil.rmtree(os.path.dirname(report), ignore_errors=True)
        with open(count) as f:
            self.assertEqual(f.read().strip(), "0", "the case did not crash as often as asked:\n" + output)
        return result.returncode, output

    def test_a_crash_fails_the_case_only_when_it_comes_twice(self):
        cases = [
            ("lv2", "heap", 1, True),
            ("vst3", "segv", 1, True),
            ("lv2", "segv", 2, False),
            ("vst3", "heap", 2, False),
        ]
        for kind, crash, crashes, passes in cases:
            with self.subTest(kind=kind, crash=crash, crashes=crashes):
                status, output = self.run_case(kind, crash, crashes)
                self.assertEqual(status == 0, passes, output)
                self.assertEqual(output.count(CLEARED), 1, output)
                self.assertEqual(output.count(CRASHED_AGAIN), 0 if passes else 1, output)
                self.assertEqual(len(PLUGIN_WAITING.findall(output)), crashes, output)
                for sign in CRASH_SIGNS[crash] + ["ARDOUR::Session::save_state"]:
                    self.assertIn(sign, output)
                if passes:
                    self.assertIn("note-ons", output)


if __name__ == "__main__":
    InjectedCrashes.library, lv2, vst3, InjectedCrashes.uri = sys.argv[1:5]
    InjectedCrashes.bundles = {"lv2": lv2, "vst3": vst3}
    unittest.main(argv=sys.argv[:1])
