#!/usr/bin/env bash
# Builds the processor tests with clang's ThreadSanitizer into build-tsan/ and runs the tests in which the
# audio, message and host threads work at once. Any reported race fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-tsan

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLVANE_BUILD_BENCH=OFF -DTOLVANE_WARNINGS_AS_ERRORS=OFF \
  -DCMAKE_C_FLAGS="-fsanitize=thread" -DCMAKE_CXX_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread"
cmake --build "$build" -j"$(nproc)" --target processor_tests

TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" "$build/tests/processor/processor_tests" \
  --gtest_filter='ConcurrentStore.*:ContextRefit.*'
