#!/usr/bin/env bash
# Measures the Standalone app's CPU use at rest: the window open under a virtual display, nothing
# happening. Prints the process's CPU time (user + system, from /proc) over the wall time of the sample.
# Usage: scripts/idle-cpu.sh [app] [settle seconds] [sample seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
app=${1:-build/processor/Tolvane_artefacts/Release/Standalone/Tolvane}
settle=${2:-5}
sample=${3:-20}

# A fresh settings folder, so a saved window state or audio device choice of earlier runs plays no part.
home=$(mktemp -d)
app_pid=""
# Ending the app ends xvfb-run, which then stops its display server.
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT
HOME=$home xvfb-run -a "$app" >/dev/null 2>&1 &
pid=$!

# xvfb-run starts the app as its child, next to the display server; sample the app, not the wrapper.
for _ in $(seq 50); do
    app_pid=$(pgrep -P "$pid" -f -- "$app" || true)
    [ -n "$app_pid" ] && break
    sleep 0.2
done
[ -n "$app_pid" ] || { echo "the app did not start" >&2; exit 1; }
sleep "$settle"

ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); w0=$(date +%s.%N)
sleep "$sample"
t1=$(ticks); w1=$(date +%s.%N)
awk -v t="$((t1 - t0))" -v hz="$hz" -v w0="$w0" -v w1="$w1" \
    'BEGIN { cpu = t / hz; wall = w1 - w0; printf "cpu %.2f s over %.2f s wall: %.2f %% of one core\n", cpu, wall, 100 * cpu / wall }'
