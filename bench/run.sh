#!/usr/bin/env bash
# Runs the project's benchmarks against the release build and prints the
# medians. Each case makes its own data under bench/out/.
#   usage: bench/run.sh [case...]     (a case NAME is bench/case_NAME.sh; default all)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" --bench
"$top/tools/build.sh"
# The data of the cases is written by the fixture writer (README, Tests).
export QUORVANE_FIXTURE="$top/build/quorvane_fixture"
out="$top/bench/out"
mkdir -p "$out"
cases=("$@")
if [ "${#cases[@]}" -eq 0 ]; then
  for f in "$top"/bench/case_*.sh; do n=${f##*/case_}; cases+=("${n%.sh}"); done
fi

median_ms() {  # hyperfine JSON -> median in milliseconds
  sed -n 's/.*"median": *\([0-9.e+-]*\).*/\1/p' "$1" | head -1 | awk '{printf "%.3f", $1 * 1000}'
}

for c in "${cases[@]}"; do
  source "$top/bench/case_$c.sh"
done
