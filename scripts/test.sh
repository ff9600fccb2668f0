#!/usr/bin/env bash
# Installs the dependencies, checks formatting, builds and runs every test: the sanitizer runs first, the full
# suite last.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Formatting first: it takes seconds, the builds take minutes.
scripts/check-format.sh
scripts/build.sh
# Threads under ThreadSanitizer; the built plug-ins' memory in our hosts, then state restore under libFuzzer,
# each with AddressSanitizer and UBSan.
scripts/tsan.sh
scripts/asan.sh
scripts/fuzz-state.sh 60
# A virtual display: the host tests load the plug-ins as a desktop host would.
xvfb-run -a ctest --test-dir build --output-on-failure -j"$(nproc)"
