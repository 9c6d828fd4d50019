#!/usr/bin/env bash
# Runs the project's benchmarks against the release build and prints one
# table of medians for all cases, each beside its floor, into bench/out/
# results.txt as well; bench/plot.sh draws them into bench/out/results.png.
# Each case makes its own data under bench/out/.
#   usage: bench/run.sh [case...]     (a case NAME is bench/case_NAME.sh; default all)
# QUORVANE_BENCH_BASE names a second binary (an older build) that the cases
# with a speed goal against it time side by side, in the same hyperfine run.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/setup.sh" --bench
"$top/tools/build.sh"
# The data of the cases is written by the fixture writer (README, Tests).
export QUORVANE_FIXTURE="$top/build/quorvane_fixture"
out="$top/bench/out"
mkdir -p "$out"
bin="$top/build/quorvane"
# The durable floor of the cases that must sync what they write.
floor_bin="$top/build/durable_floor"
base_bin=${QUORVANE_BENCH_BASE:-}
results="$out/results.tsv"
: > "$results"
cases=("$@")
if [ "${#cases[@]}" -eq 0 ]; then
  for f in "$top"/bench/case_*.sh; do n=${f##*/case_}; cases+=("${n%.sh}"); done
fi

median_ms() {  # hyperfine JSON -> median in milliseconds
  sed -n 's/.*"median": *\([0-9.e+-]*\).*/\1/p' "$1" | head -1 | awk '{printf "%.3f", $1 * 1000}'
}
nth_median_ms() {  # the median of the nth command of a hyperfine JSON file
  sed -n 's/.*"median": *\([0-9.e+-]*\).*/\1/p' "$1" | sed -n "$2p" | awk '{printf "%.3f", $1 * 1000}'
}
# peak_rss_kb DIR COMMAND...: the peak resident set of one run, in KiB.
peak_rss_kb() {
  local dir=$1; shift
  (cd "$dir" && QUORVANE_DRIVES="C=$dir" /usr/bin/time -f %M -o "$out/.rss" "$@" > /dev/null 2>&1)
  cat "$out/.rss"
}
# broken WHAT: a case whose run did not do its work ends the benchmarks, its
# timings being of something else.
broken() {
  echo "$1" >&2
  exit 1
}
# row CASE SIZE WHAT MEDIAN_MS [FLOOR_MS [GOAL [RSS_KB]]]: one line of the
# table. SIZE is a number (the plot's x axis); FLOOR_MS is the median of the
# case's floor at that size, measured in the same run; GOAL says what the
# ratio to it must stay within.
row() {
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "${5:-}" "${6:-}" "${7:-}" >> "$results"
}

for c in "${cases[@]}"; do
  # What the build or the case before left to write goes to the disk first:
  # the syncs of a case's first command would wait behind it (start-up took
  # 5.1-5.6 ms after the robot case, 3.9 after a sync).
  sync
  source "$top/bench/case_$c.sh"
done

awk -F '\t' 'BEGIN {
    printf "%-12s %10s  %-28s %12s %9s %9s  %s\n", "case", "size", "command", "median ms",
           "x floor", "RSS KiB", "goal"
  }
  {
    ratio = ($5 != "" && $5 > 0) ? sprintf("%.2f", $4 / $5) : "";
    printf "%-12s %10s  %-28s %12.3f %9s %9s  %s\n", $1, $2, $3, $4, ratio, $7, $6
  }' "$results" | tee "$out/results.txt"
if command -v gnuplot > /dev/null; then bash "$top/bench/plot.sh" "$results" "$out/results.png"; fi
