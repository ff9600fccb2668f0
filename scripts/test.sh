#!/usr/bin/env bash
# Installs the dependencies, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
# A virtual display: the host tests load the plug-ins as a desktop host would.
xvfb-run -a ctest --test-dir build --output-on-failure -j"$(nproc)"
