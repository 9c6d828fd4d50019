#!/usr/bin/env bash
# Draws time against input size for every case of a bench/run.sh table, one
# panel per case and one line per command, on logarithmic axes, so that a
# cost that grows faster than its input shows as a steeper line than its floor.
#   usage: bench/plot.sh [RESULTS.tsv [OUT.png]]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
results=${1:-$top/bench/out/results.tsv}
png=${2:-${results%.tsv}.png}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cases=($(cut -f1 "$results" | awk '!seen[$0]++'))
n=${#cases[@]}
[ "$n" -gt 0 ] || { echo "no results in $results" >&2; exit 1; }
cols=$(( n < 3 ? n : 3 ))
rows=$(( (n + cols - 1) / cols ))
{
  echo "set terminal pngcairo size $((cols * 520)),$((rows * 400)) font ',9'"
  echo "set output '$png'"
  echo "set multiplot layout $rows,$cols"
  echo "set logscale xy"
  echo "set key top left"
  echo "set xlabel 'input size'"
  echo "set ylabel 'median ms'"
  echo "set offsets graph 0.1, graph 0.1, graph 0.1, graph 0.1"
  i=0
  for c in "${cases[@]}"; do
    plots=()
    while IFS= read -r what; do
      i=$((i + 1))
      awk -F '\t' -v c="$c" -v w="$what" '$1 == c && $3 == w {print $2, $4}' "$results" |
        sort -n > "$work/$i.dat"
      plots+=("'$work/$i.dat' using 1:2 with linespoints title '${what//\'/}'")
    done < <(awk -F '\t' -v c="$c" '$1 == c {print $3}' "$results" | awk '!seen[$0]++')
    echo "set title '$c'"
    (IFS=,; echo "plot ${plots[*]}")
  done
  echo "unset multiplot"
} > "$work/plot.gp"
# One-point cases (start-up) make gnuplot widen an empty range, which it says.
gnuplot "$work/plot.gp" 2>&1 | { grep -v "empty [xy] range" || true; } >&2
echo "plot: $png"
