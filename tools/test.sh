#!/usr/bin/env bash
# Checks the include layers, then sets up, builds and runs every test: unit and
# scenario tests, then the same again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then real runs killed at random moments (short
# forms; the full ones kill 50 per job and 60 log cuts) and real runs on a
# disk that fills up under them.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2> /dev/null || echo 2)
echo "== include layers"
bash "$top/tools/check_layers.sh"
"$top/tools/setup.sh"
"$top/tools/build.sh" --sanitize
echo "== tests (release build)"
ctest --test-dir "$top/build" --output-on-failure -j "$jobs"
echo "== tests (sanitizer build)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$top/build-sanitize" --output-on-failure -j "$jobs"
echo "== kill tests"
bash "$top/tests/kill/kill_test.sh" 6
bash "$top/tests/kill/log_cut.sh" "$top/build/quorvane" 15 4
bash "$top/tests/kill/log_cut_written.sh" "$top/build/quorvane" 6
echo "== full-disk tests"
bash "$top/tests/kill/full_disk.sh" 24
