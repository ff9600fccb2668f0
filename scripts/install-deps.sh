#!/usr/bin/env bash
# Installs everything Tolvane needs to build and test on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  juce-modules-source
  libgtest-dev libgmock-dev libbenchmark-dev
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  libfreetype-dev libfontconfig1-dev libasound2-dev libcurl4-openssl-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
  libwebkit2gtk-4.0-dev libgtk-3-dev
  xvfb xauth python3 python3-mido lilv-utils lv2-dev sordi patch
  # xwininfo: the Standalone's start-up test looks for its window on the virtual display; jalv_gui finds
  # jalv.gtk3's windows so and types into them through XTest (libxtst6, which x11-utils brings).
  x11-utils
  # The lifecycle tests: our own lilv host, and gdb to hold a callback while the LV2 or VST3 is destroyed.
  liblilv-dev gdb
  # Real hosts for the plug-in tests: Ardour 7 headless, and jalv on a JACK server with the dummy driver.
  ardour jalv jackd2
  fontconfig fonts-dejavu-core
)
# A machine that already has Node.js with npm keeps it: Debian's npm would clash with other Node builds.
command -v npm >/dev/null || packages+=(nodejs npm)

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

sudo_if_needed apt-get update -qq
DEBIAN_FRONTEND=noninteractive sudo_if_needed apt-get install -y -qq --no-install-recommends "${packages[@]}"

# The editor's fonts: pinned npm packages that CMake embeds into the plug-in.
(cd "$(dirname "$0")/.." && npm ci --no-audit --no-fund)
