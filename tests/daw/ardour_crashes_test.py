#!/usr/bin/env python3
"""The crash judgement on what gdb read from cores of Ardour's Lua session, trimmed to a few threads: crashes of
Ardour's own met in real runs, with and without the plug-in loaded; crashes made under gdb (SIGSEGV delivered at
the function named, a heap corruption written at Session::save_state); one injected by
ardour_crash_injection.cpp; and a core taken while gdb held the plug-in's timer callback on its message thread,
its crash moved to Ardour's main thread."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ardour_crashes  # noqa: E402

REPORTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "crash_reports")
# Where the cases that left the cores had installed the bundle.
LV2_OF_THE_RACE = "/tmp/tolvane-ardour-48cs95ta/home/.lv2/Tolvane.lv2"
LV2_HELD = "/tmp/tolvane-ardour-held/home/.lv2/Tolvane.lv2"


def report_text(name):
    with open(os.path.join(REPORTS, name)) as f:
        return f.read()


class CrashJudgement(unittest.TestCase):
    def assert_verdict(self, report, plugin_folder, rerun, said):
        found = ardour_crashes.judge(report, plugin_folder)
        shown = "%s\n%s" % (found.account, "\n".join(found.threads))
        self.assertEqual(found.rerun, rerun, shown)
        for words in said:
            self.assertIn(words, shown)

    def test_each_kept_report(self):
        cases = [
            # Ardour's own, with no plug-in loaded: its dummy backend ran a cycle while the session was destroyed;
            # made under gdb at Session::save_state, a heap corruption that glibc aborts on and a SIGSEGV.
            ("dummy_port_race.txt", LV2_OF_THE_RACE, True,
             ["SIGSEGV on thread 1, with no frame of the plug-in on it and 0 threads of the plug-in waiting"]),
            ("heap_abort_in_save_state.txt", LV2_OF_THE_RACE, True, ["SIGABRT on thread 1", "malloc_printerr"]),
            ("segv_in_state_under_save_state.txt", LV2_OF_THE_RACE, True, ["ARDOUR::Session::state"]),
            # Ardour's own with the plug-in loaded and idle, met in real runs: the dummy backend's race; at load,
            # its backend updated its ports' latencies while the session was still connecting them; at close, its
            # disk thread freed its event pool from a corrupted heap; while loop-recording with a locate, its disk
            # writer ended a capture it held no start of (boost::bad_optional_access, uncaught).
            ("dummy_port_race_with_plugin_thread.txt", LV2_OF_THE_RACE, True,
             ["1 thread of the plug-in waiting",
              "thread 11, the plug-in's, waiting: __GI___clock_nanosleep (libc.so.6) < __GI___nanosleep (libc.so.6)"
              " < juce::Thread::sleep (libTolvane.so) < juce::MessageThread::run (libTolvane.so)"]),
            ("backend_latency_race_at_load.txt", "/tmp/tolvane-ardour-wrmevl_7/home/.vst3/Tolvane.vst3", True,
             ["2 threads of the plug-in waiting", "ARDOUR::BackendPort::update_connected_latency (libardour.so",
              "thread 6, the plug-in's, waiting: __futex_abstimed_wait_common64 < __futex_abstimed_wait_common",
              "juce::WaitableEvent::wait (Tolvane.so) < juce::Timer::TimerThread::run (Tolvane.so)"]),
            ("butler_pool_heap_abort_at_close.txt", "/tmp/tolvane-ardour-8_sng5xk/home/.vst3/Tolvane.vst3", True,
             ["SIGABRT on thread 1", "2 threads of the plug-in waiting", "PBD::CrossThreadPool::~CrossThreadPool"]),
            ("disk_writer_optional_abort_in_loop_locate.txt", "/tmp/tolvane-ardour-db6ovq0v/home/.lv2/Tolvane.lv2",
             True, ["SIGABRT on thread 1", "2 threads of the plug-in waiting", "ARDOUR::DiskWriter::finish_capture"]),
            # The injected crash, with the plug-in loaded and idle.
            ("injected_heap_abort_at_save_state_with_vst3.txt",
             "/tmp/tolvane-ardour-2ad7srrl/home/.vst3/Tolvane.vst3", True,
             ["SIGABRT on thread 1", "2 threads of the plug-in waiting",
              "malloc_printerr (libc.so.6) < _int_free (libc.so.6) < __GI___libc_free (libc.so.6) < "
              "ARDOUR::Session::save_state (libardour_crash_injection.so)"]),
            # The plug-in's own code on the crashing thread: Ardour's process thread in its processBlock.
            ("segv_in_plugin_process_block.txt", LV2_HELD, False,
             ["SIGSEGV on thread 1, not cleared of the plug-in",
              "the plug-in's code is on the crashing thread (#0 TolvaneAudioProcessor::processBlock)"]),
            # Ardour's main thread crashed while the plug-in's message thread ran its timer callback.
            ("main_thread_segv_with_plugin_timer_callback_running.txt", LV2_HELD, False,
             ["SIGSEGV on thread 2, not cleared of the plug-in",
              "thread 1, which holds the plug-in's code, does more than wait "
              "(#0 non-virtual thunk to TolvaneAudioProcessor::timerCallback)",
              "thread 19, the plug-in's, waiting"]),
        ]
        self.assertEqual(sorted(case[0] for case in cases), sorted(os.listdir(REPORTS)),
                         "each kept report needs its verdict here")
        for report, plugin_folder, rerun, said in cases:
            with self.subTest(report):
                self.assert_verdict(report_text(report), plugin_folder, rerun, said)

    def test_a_thread_of_the_plug_in_waits_only_in_the_system_called_from_juces_loops(self):
        """A kept report of Ardour's own crash with the plug-in idle, each time with one thing changed."""
        report = report_text("dummy_port_race_with_plugin_thread.txt")
        # The message thread's frames, innermost first: nanosleep (two frames), juce::Thread::sleep,
        # juce::MessageThread::run.
        sleep_frames = "\n".join(line for line in report.splitlines() if line.startswith(("#0  0x00007ffff68ed545",
                                                                                         "#1  0x00007ffff68f1e53")))
        cases = [
            ("between two waits, in JUCE's loop", report.replace(sleep_frames + "\n", ""),
             "thread 11, which holds the plug-in's code, does more than wait (#2 juce::Thread::sleep)"),
            ("waiting, called from the plug-in's own code",
             report.replace("juce::MessageThread::run()", "TolvaneAudioProcessor::releaseResources()"),
             "thread 11, which holds the plug-in's code, does more than wait "
             "(#3 TolvaneAudioProcessor::releaseResources)"),
            ("in the C library, not waiting", report.replace("__GI___clock_nanosleep", "__GI___libc_write"),
             "thread 11, which holds the plug-in's code, does more than wait (#0 __GI___libc_write)"),
            ("a core of another program", report.replace("`/usr/lib/ardour7/luasession", "`/usr/bin/jalv"),
             "the core is of /usr/bin/jalv"),
            ("no report", "", "gdb shows no frames of the crashing thread"),
        ]
        self.assert_verdict(report, LV2_OF_THE_RACE, True, [])
        for name, text, reason in cases:
            with self.subTest(name):
                self.assert_verdict(text, LV2_OF_THE_RACE, False, [reason])

    def test_function_names_keep_their_templates_and_lambdas(self):
        cases = [
            ("juce::Thread::sleep(int) () at /x/libTolvane.so", "juce::Thread::sleep"),
            ("__pthread_cond_wait_common (abstime=0x0, clockid=0) at ./nptl/pthread_cond_wait.c:503",
             "__pthread_cond_wait_common"),
            ("luabridge::CFunc::CallMember<int (ARDOUR::Session::*)(bool), int>::f(lua_State*) () at /x/libardour.so",
             "luabridge::CFunc::CallMember<int (ARDOUR::Session::*)(bool), int>::f"),
            ("juce::Thread::createNativeThread(juce::Thread::Priority)::{lambda(void*)#1}::_FUN(void*) () at /x",
             "juce::Thread::createNativeThread"),
            ("memcpy@plt () at /x/libTolvane.so", "memcpy@plt"),
            ("juce::WaitableEvent::wait(int) const@plt () at /x/libTolvane.so", "juce::WaitableEvent::wait@plt"),
            (" () at /usr/lib/ardour7/libardour.so.3", "??"),
        ]
        for location, name in cases:
            with self.subTest(location):
                self.assertEqual(ardour_crashes.function_name(location), name)


if __name__ == "__main__":
    unittest.main()
