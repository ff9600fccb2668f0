#!/usr/bin/env bash
# Installs the dependencies, builds, installs the VST3 and LV2 bundles (~/.vst3, ~/.lv2) and opens the
# Standalone app (inside a virtual display when there is no screen).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
app=build/processor/Tolvane_artefacts/Release/Standalone/Tolvane
if [ -n "${DISPLAY:-}" ]; then exec "$app"; else exec xvfb-run -a "$app"; fi
