"""A small client of gdb's machine interface, in non-stop mode: a breakpoint stops only the thread that hits
it while the others run on, and each stop arrives as an event."""

import os
import queue
import re
import subprocess
import sys
import threading
import time

FIELD = re.compile(r'([a-z-]+)="((?:[^"\\]|\\.)*)"')
MI_RECORD = re.compile(r"^(\d*[\^*+=~@&]|\(gdb\))")
LOADED_LIBRARY = re.compile(r'\{id="[^"]*",target-name="([^"]*)",[^\[]*ranges=\[([^\]]*)\]')
TEXT_RANGE = re.compile(r'\{from="(0x[0-9a-f]+)",to="(0x[0-9a-f]+)"\}')
NONDEBUG_SYMBOL = re.compile(r'\{address="(0x[0-9a-f]+)",name="((?:[^"\\]|\\.)*)"\}')


def quoted(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


class GdbError(RuntimeError):
    pass


class Stop:
    """One *stopped record: why, which thread, which breakpoint."""

    def __init__(self, record):
        fields = dict(FIELD.findall(record))
        self.reason = fields.get("reason", "")
        self.thread = fields.get("thread-id", "")
        self.breakpoint = fields.get("bkptno", "")
        self.signal = fields.get("signal-name", "")
        self.exit_code = fields.get("exit-code", "0")
        self.record = record

    @property
    def process_ended(self):
        return self.reason.startswith("exited")

    @property
    def is_fault(self):
        return self.reason in ("signal-received", "exited-signalled") and self.signal not in ("0", "SIGINT")


class Gdb:
    def __init__(self, gdb, program_and_args, env):
        self.process = subprocess.Popen([gdb, "--interpreter=mi3", "-nx", "-q", "--args"] + program_and_args,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, env=env)
        self.lines = queue.Queue()
        self.stops = []
        self.token = 0
        threading.Thread(target=self._read, daemon=True).start()
        for setting in ("mi-async on", "non-stop on", "pagination off", "confirm off",
                        "debuginfod enabled off", "breakpoint pending on"):
            self.command("-gdb-set " + setting)

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def _take(self, deadline):
        """The next line that is not a stop (stops are kept in self.stops); None when the deadline passed."""
        while True:
            try:
                line = self.lines.get(timeout=max(0.0, deadline - time.monotonic()))
            except queue.Empty:
                return None
            if line is None:
                raise GdbError("gdb ended")
            if line.startswith("*stopped"):
                self.stops.append(Stop(line))
            elif not MI_RECORD.match(line):
                print(line, flush=True)  # the host's own output
            return line

    def command(self, text, timeout=30.0):
        self.token += 1
        prefix = "%d^" % self.token
        self.process.stdin.write("%d%s\n" % (self.token, text))
        self.process.stdin.flush()
        deadline = time.monotonic() + timeout
        while True:
            line = self._take(deadline)
            if line is None:
                raise GdbError("no answer to " + text)
            if line.startswith(prefix):
                result = line[len(prefix):]
                if result.startswith("error"):
                    raise GdbError("%s: %s" % (text, result))
                return result

    def functions_in(self, library, word, pattern):
        """Entry addresses, in that library alone, of the functions whose names contain word and match pattern
        as a whole: a host built with JUCE carries its own copy of JUCE's functions."""
        ranges = [(int(low, 16), int(high, 16))
                  for name, text in LOADED_LIBRARY.findall(self.command("-file-list-shared-libraries"))
                  if os.path.realpath(name) == os.path.realpath(library) for low, high in TEXT_RANGE.findall(text)]
        if not ranges:
            raise GdbError(library + " is not loaded")
        result = self.command("-symbol-info-functions --include-nondebug --name " + quoted(word))
        addresses = {int(address, 16) for address, name in NONDEBUG_SYMBOL.findall(result)
                     if re.fullmatch(pattern, name)}
        return sorted(address for address in addresses if any(low <= address < high for low, high in ranges))

    def insert_breakpoint(self, location):
        """A breakpoint at a location whose name is taken as a whole (exit is not juce::CriticalSection::exit)."""
        result = self.command("-break-insert --qualified " + quoted(location))
        return re.search(r'number="(\d+)"', result).group(1)

    def delete_breakpoint(self, number):
        self.command("-break-delete " + number)

    def resume(self, thread):
        self.command("-exec-continue --thread " + thread)

    def value(self, thread, expression):
        """An integer expression in a stopped thread's innermost frame; None when it cannot be read."""
        try:
            result = self.command('-data-evaluate-expression --thread %s --frame 0 "%s"'
                                  % (thread, expression))
        except GdbError:
            return None
        return int(re.search(r'value="(-?\d+)', result).group(1))

    def thread_name(self, thread):
        return dict(FIELD.findall(self.command("-thread-info " + thread))).get("name", "?")

    def callers(self, thread, depth):
        """The innermost functions of a stopped thread, innermost first."""
        result = self.command("-stack-list-frames --thread %s 0 %d" % (thread, depth - 1))
        return re.findall(r'func="((?:[^"\\]|\\.)*)"', result)

    def next_stop(self, timeout):
        """The next stop of any thread, or None after timeout seconds."""
        deadline = time.monotonic() + timeout
        while not self.stops:
            if self._take(deadline) is None:
                return None
        return self.stops.pop(0)

    def close(self):
        try:
            self.command("-gdb-exit", timeout=5)
        except GdbError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        sys.stdout.flush()
