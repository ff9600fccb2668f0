#!/usr/bin/env bash
# Checks that a shared library exports exactly the given entry points: no fewer, and nothing of its own
# insides (our classes, JUCE, the standard library's template instances).
set -euo pipefail
binary=$1
shift

exported=$(nm -D --defined-only "$binary" | awk '{ print $NF }' | sort -u)
expected=$(printf '%s\n' "$@" | sort -u)

unexpected=$(comm -23 <(echo "$exported") <(echo "$expected"))
missing=$(comm -13 <(echo "$exported") <(echo "$expected"))
if [ -n "$unexpected" ] || [ -n "$missing" ]; then
  echo "$binary"
  [ -z "$unexpected" ] || { echo "exports beyond its entry points ($(echo "$unexpected" | wc -l)):"; echo "$unexpected" | head -n 40; }
  [ -z "$missing" ] || { echo "missing entry points:"; echo "$missing"; }
  exit 1
fi
echo "exports only: $(echo "$exported" | tr '\n' ' ')"
