#!/usr/bin/env bash
# Builds the state-restore fuzzer with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer on
# everything) into build-fuzz/ and runs it for the given number of seconds (default 60).
# Exits non-zero on any finding; the input that caused it is written to build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build=build-fuzz
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTOLVANE_BUILD_FUZZ=ON -DTOLVANE_BUILD_BENCH=OFF -DTOLVANE_WARNINGS_AS_ERRORS=OFF \
  -DCMAKE_C_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" \
  -DCMAKE_CXX_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers"
cmake --build "$build" -j"$(nproc)" --target state_fuzz

# The seed corpus: the readable XML seeds as they are (the target wraps text into a blob) and wrapped
# into blobs ("VC2!", little-endian count, text, zero).
corpus="$build/corpus"
mkdir -p "$corpus"
cp tests/fuzz/seeds/*.xml "$corpus/"
for seed in tests/fuzz/seeds/*.xml; do
  python3 -c 'import struct, sys
text = open(sys.argv[1], "rb").read().rstrip(b"\n")
open(sys.argv[2], "wb").write(b"VC2!" + struct.pack("<i", len(text)) + text + b"\0")' \
    "$seed" "$corpus/$(basename "$seed" .xml).blob"
done

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build/tests/fuzz/state_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
  -dict=tests/fuzz/state.dict -artifact_prefix="$build/" "$corpus"
