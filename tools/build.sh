#!/usr/bin/env bash
# Builds quorvane and its tests into build/ (and build-sanitize/ with --sanitize).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2> /dev/null || echo 2)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$top/build" -j "$jobs"
if [ "${1:-}" = "--sanitize" ]; then
  cmake -S "$top" -B "$top/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=ON > /dev/null
  cmake --build "$top/build-sanitize" -j "$jobs"
fi
