#!/usr/bin/env bash
# Builds the engine a second way (Debug, clang when present, else the default compiler) and checks that it
# prints exactly the patterns of the main build.
set -euo pipefail
source_dir=$1
reference_digest=$2
work_dir=$3

compiler=()
if command -v clang++ >/dev/null; then compiler=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++); fi
cmake -S "$source_dir" -B "$work_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVANE_ENGINE_ONLY=ON \
  -DTOLVANE_BUILD_TESTS=OFF -DTOLVANE_BUILD_BENCH=OFF "${compiler[@]}" >/dev/null
cmake --build "$work_dir" --target pattern_digest >/dev/null

diff <("$reference_digest") <("$work_dir/tools/pattern_digest/pattern_digest") >"$work_dir/digest.diff" || {
  echo "patterns differ between build types:"; head -n 20 "$work_dir/digest.diff"; exit 1; }
echo "identical patterns: $("$reference_digest" | wc -l) runs"
