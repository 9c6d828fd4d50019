#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them: each on its seed
# corpus (fuzz/corpus/TARGET, read only) and a working corpus of what it
# finds (build-fuzz/corpus/TARGET), with its dictionary.
#   usage: tools/fuzz.sh [TARGET|all] [SECONDS]     (default: all, 20 seconds each)
# FUZZ_FLAGS adds libFuzzer flags (for example "-fork=4 -ignore_crashes=1" for
# long runs; keep the cores used modest on a shared machine). A finding is saved
# as build-fuzz/findings/TARGET-crash-* and makes the script fail.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-all}
seconds=${2:-20}
build="$top/build-fuzz"
targets=(control filelists systemlog mailerlog request hubmsg areas users msgbase rundat configbbs)

"$top/tools/setup.sh"  # clang among the rest
cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_FUZZ=ON -DQUORVANE_TESTS=OFF > /dev/null
cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-4}" > /dev/null

dictionary() {
  case $1 in
    request | hubmsg) echo netmail ;;
    users | msgbase | rundat | configbbs) echo records ;;
    *) echo "$1" ;;
  esac
}

[ "$target" = all ] || targets=("$target")
failed=0
mkdir -p "$build/findings"
for t in "${targets[@]}"; do
  [ -x "$build/fuzz_$t" ] || { echo "no fuzz target $t" >&2; exit 2; }
  work="$build/corpus/$t"
  mkdir -p "$work"
  log="$build/findings/$t.log"
  # shellcheck disable=SC2086
  if "$build/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -dict="$top/fuzz/dict/$(dictionary "$t").dict" -artifact_prefix="$build/findings/$t-" \
      -print_final_stats=1 ${FUZZ_FLAGS:-} "$work" "$top/fuzz/corpus/$t" > "$log" 2>&1; then
    result=ok
  else
    result=FINDING
    failed=1
  fi
  # A single process prints its total at the end; with -fork the last
  # progress line (#N) counts the runs of all its workers.
  runs=$(grep -a 'stat::number_of_executed_units' "$log" | awk '{ print $2 }' | tail -1)
  [ -n "$runs" ] || runs=$(grep -a -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  echo "fuzz $t: $result, $runs executions in ${seconds}s (log $log)"
  [ "$result" = ok ] || grep -m 3 -E 'ERROR|property broken|Test unit written' "$log" || true
  # The targets keep no allocation stacks for speed: each finding is run once
  # more with them, for the report's "allocated by" and "freed by".
  grep -a -oE 'Test unit written to [^ ]+' "$log" | awk '{ print $5 }' | while read -r unit; do
    ASAN_OPTIONS=malloc_context_size=30 "$build/fuzz_$t" "$unit" > "$unit.log" 2>&1 || true
    echo "fuzz $t: $unit run again with whole stacks: $unit.log"
  done
done
exit "$failed"
