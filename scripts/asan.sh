#!/usr/bin/env bash
# Builds the VST3 and the LV2 with clang's AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/,
# with the hosts that test them, and runs them there: our lilv host creating, playing and destroying the LV2
# (also from damaged state texts), moving its ports and opening its editor under a virtual display, and JUCE's
# hosting classes loading both formats, playing a pattern and opening their editors. Any report fails the run.
# The bundles stay in build-asan/: they are not installed over the user's own in ~/.vst3 and ~/.lv2.
#
# The hosts are built with the sanitizers too, and every program and the plug-in link one copy of their runtime,
# as a shared library (JUCE links its bundles with --no-undefined, so the plug-in cannot leave the runtime's
# symbols to its host), found through the path each binary records. Preloading that runtime into unsanitized
# hosts instead would also preload it into every program the tests start on the way (xvfb-run's shell, Xvfb,
# Python, gdb).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-asan
# UndefinedBehaviorSanitizer's checks stay recoverable, so that its suppressions can pass over JUCE's own faults
# (tests/support/sanitizers/ubsan.supp); halt_on_error still ends a run at any other report.
sanitizers="-fsanitize=address,undefined -fno-omit-frame-pointer -gline-tables-only"
runtime_folder="$(dirname "$(clang -print-file-name=libclang_rt.asan-x86_64.so)")"
linking="$sanitizers -shared-libasan -Wl,-rpath,$runtime_folder"

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_INSTALL_BUNDLES=OFF \
  -DTOLVANE_BUILD_BENCH=OFF -DTOLVANE_WARNINGS_AS_ERRORS=OFF -DCMAKE_C_FLAGS="$sanitizers" \
  -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$linking" -DCMAKE_SHARED_LINKER_FLAGS="$linking" \
  -DCMAKE_MODULE_LINKER_FLAGS="$linking"
cmake --build "$build" -j"$(nproc)" --target Tolvane_VST3 Tolvane_LV2 lv2_lifecycle_host lv2_parameter_port_tests \
  lv2_ui_write_back_tests host_tests

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$PWD/tests/support/sanitizers/ubsan.supp"
export LSAN_OPTIONS="suppressions=$PWD/tests/support/sanitizers/lsan.supp"
xvfb-run -a ctest --test-dir "$build" --output-on-failure -j"$(nproc)" \
  -R '^(lv2_create_destroy_cycles|lv2_damaged_state_text|HostedParameterPorts\.|Formats/|Host)' -E 'HostEditor'
# With the editor open, its libraries (X11, fontconfig, FreeType) fill caches they keep for the life of the
# process; unloaded with the plug-in before the exit, what the caches hold would read as leaks of no one's. The
# hosts that open the editor keep every library loaded, so that a leak report names its owner.
keep_loaded="$build/keep_libraries_loaded.so"
clang -shared -fPIC -o "$keep_loaded" tests/support/sanitizers/keep_libraries_loaded.c
with_the_editor() {
  xvfb-run -a env LD_PRELOAD="$runtime_folder/libclang_rt.asan-x86_64.so $keep_loaded" "$@"
}
with_the_editor "$build/tests/lv2/lv2_ui_write_back_tests"
# In an empty home, as the host tests run: JUCE's LV2 host also searches ~/.lv2.
HOME="$build/tests/host/home" with_the_editor "$build/tests/host/host_tests" --gtest_filter='Formats/HostEditor.*'
