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

# The seed corpus: the readable XML seeds as they are (the target wraps text into a blob), wrapped into
# blobs ("VC2!", little-endian count, text, zero) and those blobs in JUCE's base64 text as the LV2 client and
# the Standalone app store them ("<byte count>.", then six bits a character, lowest bits first).
corpus="$build/corpus"
mkdir -p "$corpus"
cp tests/fuzz/seeds/*.xml "$corpus/"
for seed in tests/fuzz/seeds/*.xml; do
  python3 -c 'import struct, sys
text = open(sys.argv[1], "rb").read().rstrip(b"\n")
blob = b"VC2!" + struct.pack("<i", len(text)) + text + b"\0"
open(sys.argv[2], "wb").write(blob)
alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
bits = int.from_bytes(blob, "little")
characters = "".join(alphabet[(bits >> (6 * i)) & 63] for i in range((len(blob) * 8 + 5) // 6))
open(sys.argv[3], "w").write(str(len(blob)) + "." + characters)' \
    "$seed" "$corpus/$(basename "$seed" .xml).blob" "$corpus/$(basename "$seed" .xml).base64"
done

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# A decoded text may not allocate anything near what a damaged count claims.
"$build/tests/fuzz/state_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -malloc_limit_mb=256 \
  -dict=tests/fuzz/state.dict -artifact_prefix="$build/" "$corpus"
