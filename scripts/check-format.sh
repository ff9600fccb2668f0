#!/usr/bin/env bash
# Fails when one of our C++ sources differs from what clang-format (.clang-format) makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
find engine processor editor tests bench tools -name '*.cpp' -o -name '*.h' | sort |
  xargs clang-format --dry-run --Werror
