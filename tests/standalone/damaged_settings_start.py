#!/usr/bin/env python3
"""Starts the built Standalone app with a damaged plug-in state in its settings file, once for each kind of
damage to the state text's byte count: the app must come up (its window appears) and still run a moment later.
Each start has a home of its own and an address space bounded to well below what the count claims.

Usage: damaged_settings_start.py APP ADDRESS_SPACE_MIB   (inside a display, e.g. under xvfb-run -a)
"""
import os
import resource
import subprocess
import sys
import tempfile
import time

# The count before the dot of JUCE's text "<byte count>.<data>"; the data is the same sound text each time.
DAMAGED_COUNTS = {
    "negative": "-1",
    "2^32 - 1": "4294967295",
    "2^31": "2147483648",
    "just under 2 GB": "2000000000",
    "missing": "",
}
DATA = "AbC+AbC+AbC+"
WINDOW_TIMEOUT_SECONDS = 90
STILL_RUNNING_SECONDS = 2


def write_settings(home, count):
    folder = os.path.join(home, ".config")
    os.makedirs(folder)
    with open(os.path.join(folder, "Tolvane.settings"), "w", encoding="utf-8") as settings:
        settings.write('<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n'
                       f'  <VALUE name="filterState" val="{count}.{DATA}"/>\n</PROPERTIES>\n')


def window_shown(title):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], capture_output=True, text=True, check=False).stdout
    return f'"{title}"' in tree


def start_fails(app, address_space_bytes, count):
    """None when the app came up and ran on, else what went wrong."""
    with tempfile.TemporaryDirectory() as home:
        write_settings(home, count)

        def bound_address_space():
            resource.setrlimit(resource.RLIMIT_AS, (address_space_bytes, address_space_bytes))

        env = dict(os.environ, HOME=home)
        with subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                              preexec_fn=bound_address_space) as process:
            try:
                deadline = time.monotonic() + WINDOW_TIMEOUT_SECONDS
                while not window_shown("Tolvane"):
                    if process.poll() is not None:
                        return f"ended with {process.returncode} before its window appeared: {process.stderr.read()}"
                    if time.monotonic() > deadline:
                        return "no window after %d s" % WINDOW_TIMEOUT_SECONDS
                    time.sleep(0.2)
                time.sleep(STILL_RUNNING_SECONDS)
                if process.poll() is not None:
                    return f"ended with {process.returncode} after its window appeared: {process.stderr.read()}"
                return None
            finally:
                if process.poll() is None:
                    process.terminate()
                    try:
                        process.wait(timeout=20)
                    except subprocess.TimeoutExpired:
                        process.kill()
                        process.wait()


def main():
    app, address_space_mib = sys.argv[1], int(sys.argv[2])
    failures = []
    for name, count in DAMAGED_COUNTS.items():
        failure = start_fails(app, address_space_mib * 1024 * 1024, count)
        print(f"count {name} ({count!r}): {failure or 'the app came up'}", flush=True)
        if failure:
            failures.append(name)
    if failures:
        print("the app did not come up with these counts: " + ", ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
