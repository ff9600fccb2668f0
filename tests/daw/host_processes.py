"""Starts host programs for a test and always ends them, each by its own process id. Each program's standard
output and error go to logs of their own (NAME.out, NAME.err): a host's warnings on stderr can land in the
middle of a line it prints, so what it reports is read from stdout alone."""
import os
import resource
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
        with open(self.output_path(name), "w") as out, open(self.errors_path(name), "w") as err:
            process = subprocess.Popen(command, stdin=stdin, stdout=out, stderr=err, env=self.env, cwd=self.workdir)
        self.started.append((process, name, stop_signal))
        return process

    def run(self, name, command, timeout):
        """Runs a program to its end and returns its exit status. A crash leaves its core in the working folder,
        so that it can be told whose code crashed."""
        with open(self.output_path(name), "w") as out, open(self.errors_path(name), "w") as err:
            try:
                result = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=out, stderr=err, env=self.env,
                                        cwd=self.workdir, timeout=timeout, preexec_fn=allow_core_dumps)
            except subprocess.TimeoutExpired:
                raise HostFailure("%s did not end within %d s:\n%s" % (name, timeout, self.log_of(name)))
        return result.returncode

    def run_step(self, name, command, timeout, success_line):
        """Runs a step that succeeds only by its exit status and by printing success_line as a line of its own
        on stdout."""
        status = self.run(name, command, timeout)
        reported = success_line in self.output_of(name).splitlines()
        if status != 0 or not reported:
            missing = "" if reported else ", no line \"%s\" on stdout" % success_line
            raise HostFailure("%s failed (exit status %d%s):\n%s" % (name, status, missing, self.log_of(name)))

    def output_path(self, name):
        return os.path.join(self.workdir, name + ".out")

    def errors_path(self, name):
        return os.path.join(self.workdir, name + ".err")

    def output_of(self, name):
        with open(self.output_path(name), errors="replace") as f:
            return f.read()

    def log_of(self, name, tail=3000):
        """Both streams' ends, for a failure's message."""
        with open(self.errors_path(name), errors="replace") as f:
            errors = f.read()
        return "%s stdout:\n%s\n%s stderr:\n%s" % (name, self.output_of(name)[-tail:], name, errors[-tail:])


def allow_core_dumps():
    resource.setrlimit(resource.RLIMIT_CORE, (resource.RLIM_INFINITY, resource.RLIM_INFINITY))


def wait_until(condition, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.1)
    raise HostFailure("timed out after %d s waiting for %s" % (timeout, what))
