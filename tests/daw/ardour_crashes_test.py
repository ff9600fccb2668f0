#!/usr/bin/env python3
"""The crash judgement on what gdb read from real cores of Ardour's Lua session, trimmed to a few threads. Each
crash was made under gdb: a heap corruption written at Session::save_state (a freed tcache chunk's link
overwritten; glibc aborts at the next allocation), or SIGSEGV delivered at the function named, with and
without Tolvane's LV2 loaded."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ardour_crashes  # noqa: E402

REPORTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "crash_reports")
# Where the case that left the plug-in's core had installed the bundle.
PLUGIN_FOLDER = "/tmp/tolvane-ardour-48cs95ta/home/.lv2/Tolvane.lv2"


def verdict(report):
    with open(os.path.join(REPORTS, report)) as f:
        return ardour_crashes.judge(f.read(), PLUGIN_FOLDER)


class CrashJudgement(unittest.TestCase):
    def test_only_a_proven_race_of_ardour_runs_again(self):
        cases = [
            ("dummy_port_race.txt", "the dummy backend ran a cycle while the session was destroyed", []),
            ("heap_abort_in_save_state.txt", None,
             ["SIGABRT on thread 1", "an abort is a failed check", "glibc's allocator is on the crashing thread",
              "malloc_printerr", "the innermost of Ardour's frames, XMLProperty::XMLProperty, is no known race's"]),
            ("dummy_port_race_with_plugin_thread.txt", None,
             ["SIGSEGV on thread 1", "thread 11 runs the plug-in's code (#2 juce::Thread::sleep)"]),
            ("segv_in_state_under_save_state.txt", None,
             ["the innermost of Ardour's frames, ARDOUR::Session::state, is no known race's"]),
        ]
        for report, race, reasons in cases:
            with self.subTest(report):
                found = verdict(report)
                self.assertEqual(found.race, race, found.account)
                for reason in reasons:
                    self.assertIn(reason, found.account)

    def test_a_crash_of_ardours_own_while_the_plug_in_idles_still_fails(self):
        """Crashes met in real runs, with the plug-in alive but its threads waiting, so not proven Ardour's
        alone: at load, Ardour's backend updated its ports' latencies while the session was still connecting
        them (once in about 700 runs); at close, Ardour's disk thread freed its event pool from a corrupted
        heap; while loop-recording with a locate, Ardour's disk writer ended a capture it held no start of
        (boost::bad_optional_access, uncaught)."""
        cases = [
            ("backend_latency_race_at_load.txt", "/tmp/tolvane-ardour-wrmevl_7/home/.vst3/Tolvane.vst3",
             ["SIGSEGV on thread 1", "thread 6 runs the plug-in's code (#6 juce::WaitableEvent::wait)",
              "thread 7 runs the plug-in's code (#2 juce::Thread::sleep)",
              "ARDOUR::BackendPort::update_connected_latency, is no known race's"]),
            ("butler_pool_heap_abort_at_close.txt", "/tmp/tolvane-ardour-8_sng5xk/home/.vst3/Tolvane.vst3",
             ["SIGABRT on thread 1", "glibc's allocator is on the crashing thread (malloc_printerr)",
              "PBD::CrossThreadPool::~CrossThreadPool", "thread 8 runs the plug-in's code (#2 juce::Thread::sleep)"]),
            ("disk_writer_optional_abort_in_loop_locate.txt", "/tmp/tolvane-ardour-db6ovq0v/home/.lv2/Tolvane.lv2",
             ["SIGABRT on thread 1", "an abort is a failed check",
              "thread 2 runs the plug-in's code (#6 juce::WaitableEvent::wait)"]),
        ]
        for report, plugin_folder, reasons in cases:
            with self.subTest(report):
                with open(os.path.join(REPORTS, report)) as f:
                    found = ardour_crashes.judge(f.read(), plugin_folder)
                self.assertIsNone(found.race, found.account)
                for reason in reasons:
                    self.assertIn(reason, found.account)

    def test_the_race_aborted_or_in_another_program_fails(self):
        """The race's own report, each time with one thing changed."""
        with open(os.path.join(REPORTS, "dummy_port_race.txt")) as f:
            report = f.read()
        cases = [
            ("aborted", report.replace("signal SIGSEGV, Segmentation fault", "signal SIGABRT, Aborted"),
             "an abort is a failed check"),
            ("another program", report.replace("`/usr/lib/ardour7/luasession", "`/usr/bin/jalv"),
             "the core is of /usr/bin/jalv"),
        ]
        for name, text, reason in cases:
            with self.subTest(name):
                found = ardour_crashes.judge(text, PLUGIN_FOLDER)
                self.assertIsNone(found.race)
                self.assertIn(reason, found.account)


if __name__ == "__main__":
    unittest.main()
