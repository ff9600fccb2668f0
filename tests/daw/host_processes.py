"""Starts host programs for a test and always ends them, each by its own process id."""
import os
import signal
import subprocess
import time


class HostFailure(Exception):
    """The host could not be started or driven: the test fails loudly, it never passes silently."""


class Processes:
    def __init__(self, workdir, env):
        self.workdir = workdir
        self.env = env
        self.started = []
        self.killed = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for process, name, stop_signal in reversed(self.started):
            by_input = process.stdin is not None and self.ended_by(process, process.stdin.close, 10)
            if not by_input and not self.ended_by(process, lambda: process.send_signal(stop_signal), 20):
                process.kill()
                process.wait(timeout=5)
                self.killed.append(name)
        return False

    @staticmethod
    def ended_by(process, request, timeout):
        if process.poll() is not None:
            return True
        request()
        try:
            process.wait(timeout=timeout)
            return True
        except subprocess.TimeoutExpired:
            return False

    def start(self, name, command, stdin=subprocess.DEVNULL, stop_signal=signal.SIGTERM):
        """A program reading a pipe is ended by the end of its input, else by stop_signal, on which it leaves
        its server cleanly."""
        log = open(os.path.join(self.workdir, name + ".log"), "w")
        process = subprocess.Popen(command, stdin=stdin, stdout=log, stderr=subprocess.STDOUT, env=self.env,
                                   cwd=self.workdir)
        self.started.append((process, name, stop_signal))
        return process

    def run(self, name, command, timeout):
        """Runs a program to its end; its output goes to NAME.log."""
        with open(os.path.join(self.workdir, name + ".log"), "w") as log:
            try:
                result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                        env=self.env, cwd=self.workdir, timeout=timeout)
            except subprocess.TimeoutExpired:
                raise HostFailure("%s did not end within %d s; see %s" % (name, timeout, self.log_path(name)))
        return result.returncode

    def log_path(self, name):
        return os.path.join(self.workdir, name + ".log")

    def log_of(self, name):
        with open(self.log_path(name), errors="replace") as f:
            return f.read()


def wait_until(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise HostFailure("timed out after %d s waiting for %s" % (timeout, what))
