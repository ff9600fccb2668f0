"""Starts host programs for a test and always ends them, each by its own process id."""
import os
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
        for process, name in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(timeout=5)
                    self.killed.append(name)
        return False

    def start(self, name, command, stdin=subprocess.DEVNULL):
        log = open(os.path.join(self.workdir, name + ".log"), "w")
        process = subprocess.Popen(command, stdin=stdin, stdout=log, stderr=subprocess.STDOUT, env=self.env,
                                   cwd=self.workdir)
        self.started.append((process, name))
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
